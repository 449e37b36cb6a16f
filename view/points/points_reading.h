#pragma once
// One reading of the editor's bytes into points, done off the user-interface thread:
// the engine's points and warnings, and what the panel needs to find a point's line in
// the bytes it read (the engine ends lines at CR LF, LF or a lone CR, the pane does not).
#include <cstddef>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo/crs.h"
#include "geo/site_fit.h"
#include "survey/format.h"
#include "survey/reduction.h"

namespace tevra::points {

// "auto" or a reader's name.
inline constexpr std::string_view kAutoFormat = "auto";

struct PointsReading {
  std::vector<survey::Point> points;
  survey::Warnings warnings;
  survey::LinearUnit unit = survey::LinearUnit::Unknown;
  // WGS 84 longitude and latitude of each point in degrees, with a coordinate system that
  // took the data; empty without one. A point with no position (it broke the zone rule or
  // PROJ could not carry it) has NaN, and a warning on its line.
  std::vector<double> lon;
  std::vector<double> lat;
  std::string format;  // the reader used; empty when none could read the text
  bool empty = false;  // the text holds no byte at all
  bool utf16 = false;  // UTF-16 text, which no reader takes
  // The site parameters the points were carried onto the grid by, if any.
  std::optional<geo::SiteParameters> site;
  // Byte offset where each engine line starts, from line 1, and one past the last
  // line's end; lineStarts[n - 1] .. lineEnds[n - 1] is line n without its line end.
  std::vector<std::size_t> lineStarts;
  std::vector<std::size_t> lineEnds;
  // For each point, the index of the station it was shot from (-1: none), so that the
  // plan draws a ray only from a point's own station.
  std::vector<int> stationOf;
  // Point indices in order of their line, for finding the point of a caret line.
  std::vector<int> byLine;
  // Warning indices in order of their line, for finding the warnings about a point.
  std::vector<int> warningsByLine;
};

// Where the points go once read and reduced: onto a grid by the parameters of a site
// fit, then into the coordinate system they are in (none: a local grid).
struct Placement {
  std::optional<geo::SiteParameters> site;
  std::optional<geo::Crs> crs;
};

// Whether the reading keeps where each line starts and ends: the editor's text needs
// them to find a point's line, a file shown alone does not.
enum class LineOffsets { With, Without };

PointsReading ReadPoints(std::string bytes, std::string_view format,
                         const survey::ReadOptions& options, const Placement& placement = {},
                         LineOffsets lines = LineOffsets::With);

// The first point of the record that a line belongs to: the latest record starting at
// or before it. -1 when the line comes before every point.
int PointOfLine(const PointsReading& reading, long line);
// The warnings about a line (indices into reading.warnings), in input order: those of a
// point are the warnings about the line of its record.
std::span<const int> WarningsOfLine(const PointsReading& reading, long line);
// The engine line that holds a byte offset (from 1); 0 when there are no lines.
long LineOfOffset(const PointsReading& reading, std::size_t offset);

}  // namespace tevra::points
