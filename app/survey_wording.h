#pragma once
// How the data commands name the engine's formats and its misfit points to the user.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "survey/format.h"

namespace tevra {

// The format's name in the save dialog and the upload list: its row's Chinese label.
QString FormatLabel(const survey::Format& format);
// The extension a file of the format is given, without the dot.
QString FormatExtension(const survey::Format& format);
// The extensions of the formats that are plain lists of points ("csv", "dat" ...), as
// 生成上传数据 offers to read.
QStringList PointsFileExtensions();

// The text of the box that lists the points a format cannot hold, one a line with its
// input line and the reason; a long list ends with how many more there are.
QString MisfitReport(const survey::Format& format, std::span<const survey::Misfit> misfits);
// The same for any reason a point cannot be written: its input line, name and why.
struct MisfitLine {
  long line = 0;
  std::string name;  // the input's bytes
  QString reason;
};
QString MisfitReport(const QString& formatLabel, std::span<const MisfitLine> misfits);

}  // namespace tevra
