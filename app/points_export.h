#pragma once
// 导出坐标: the points written to a file in any format the engine can write.
#include <span>

#include "survey/point.h"

class QWidget;

namespace tevra {

// Asks for a file and its format (one filter per writer) and writes the points there.
// A format that cannot hold every point lists them in a box and writes nothing; any
// other failure is told in a box too. True when the file was written.
bool ExportPoints(QWidget* parent, std::span<const survey::Point> points, survey::LinearUnit unit);

}  // namespace tevra
