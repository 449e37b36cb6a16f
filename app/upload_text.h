#pragma once
// 生成上传数据: points turned into the text an instrument takes for stakeout.
#include <optional>
#include <span>
#include <string>

#include "survey/point.h"

class QWidget;

namespace tevra {

// Runs the dialog and makes the text of the chosen points (the panel's, given here in
// input order, or a points file's) in the chosen format. Nothing, after a box that says
// why, when the user cancelled, the file cannot be read or holds no points, a point does
// not fit the format (the box lists them) or the text is too big for the editor.
std::optional<std::string> MakeUploadText(QWidget* parent, std::span<const survey::Point> points,
                                          survey::LinearUnit unit);

}  // namespace tevra
