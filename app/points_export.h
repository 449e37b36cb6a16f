#pragma once
// 导出坐标: the points written to a file in any format the engine can write, or in a GIS
// format (a map's formats need the coordinate system the points are in).
#include <optional>
#include <span>

#include "geo/crs.h"
#include "survey/point.h"

class QWidget;

namespace tevra {

// Asks for a file and its format (one filter per writer) and writes the points there.
// A format that cannot hold every point lists them in a box and writes nothing; so does a
// coordinate system that some points do not fit, and a format that needs a coordinate
// system while crs is none says so. Any other failure is told in a box too. True when the
// file was written.
bool ExportPoints(QWidget* parent, std::span<const survey::Point> points, survey::LinearUnit unit,
                  const std::optional<geo::Crs>& crs = std::nullopt);

}  // namespace tevra
