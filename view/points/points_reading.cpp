#include "view/points/points_reading.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "geo/to_wgs84.h"
#include "survey/input.h"
#include "survey/lines.h"
#include "survey/number.h"

namespace tevra::points {
namespace {

// A warning about the whole text that names the coordinate system.
survey::Warning CrsWarning(survey::WarningKind kind, const geo::Crs& crs, std::string text = {}) {
  return {kind, 0, std::move(text), 0, 0, crs.Name()};
}

// Longitude and latitude of every point, and what stood in the way as warnings: the
// units first (data in another unit get no position at all), then each point.
void PlaceInCrs(const geo::Crs& crs, PointsReading& reading) {
  using survey::WarningKind;
  geo::PointsOnWgs84 on = geo::PointsToWgs84(crs, reading.unit, reading.points);
  if (on.unit.refused) {
    survey::Warning w = CrsWarning(WarningKind::CrsUnitRefused, crs, crs.UnitName());
    w.a = static_cast<double>(reading.unit);
    reading.warnings.push_back(std::move(w));
    return;
  }
  if (on.unit.taken_from_crs)
    reading.warnings.push_back(CrsWarning(WarningKind::CrsUnitTaken, crs, crs.UnitName()));
  if (!on.error.empty()) {
    reading.warnings.push_back(CrsWarning(WarningKind::CrsNoWay, crs, on.error));
    return;
  }
  const geo::ZoneRule zone = geo::ZoneRuleOf(crs);
  for (const geo::PointIssue& issue : on.result.issues) {
    const survey::Point& p = reading.points[issue.index];
    survey::Warning w{WarningKind::CrsNotTransformed, p.line, p.name};
    if (issue.problem == geo::PointProblem::OutsideArea) {
      // Outside the area of use the position is still PROJ's best: shown, and warned of.
      w.kind = WarningKind::CrsOutsideArea;
    } else {
      if (issue.problem == geo::PointProblem::ZoneNumber) {
        w.kind = WarningKind::CrsZoneNumber;
        w.a = p.e;
        w.b = zone.zone;
      }
      on.lon[issue.index] = std::numeric_limits<double>::quiet_NaN();
      on.lat[issue.index] = std::numeric_limits<double>::quiet_NaN();
    }
    reading.warnings.push_back(std::move(w));
  }
  if (on.result.ballpark) reading.warnings.push_back(CrsWarning(WarningKind::CrsBallpark, crs));
  reading.lon = std::move(on.lon);
  reading.lat = std::move(on.lat);
}

}  // namespace

PointsReading ReadPoints(std::string bytes, std::string_view format,
                         const survey::ReadOptions& options, const Placement& placement,
                         LineOffsets lines) {
  PointsReading reading;
  reading.empty = bytes.empty();
  if (reading.empty) return reading;

  const survey::Format* chosen = format == kAutoFormat ? nullptr : survey::FindFormat(format);
  if (format != kAutoFormat && (!chosen || !chosen->read)) return reading;
  survey::InputReading input = survey::ReadInput(bytes, chosen, options);
  reading.utf16 = input.problem == survey::InputProblem::Utf16;
  if (!input.format) return reading;
  reading.format = input.format->name;
  survey::ReadResult& result = input.result;
  reading.points = std::move(result.points);
  reading.warnings = std::move(result.warnings);
  reading.unit = result.unit;
  if (placement.site) geo::ApplySite(*placement.site, reading.points);
  reading.site = placement.site;
  if (placement.crs) PlaceInCrs(*placement.crs, reading);
  // A file's bytes can be many times its points' size: gone before the indexes are built.
  if (lines == LineOffsets::Without) std::string().swap(bytes);

  // The same lines the engine counted, so that a point's line number finds its bytes.
  survey::LineCursor cursor(bytes);
  std::string_view line;
  long number = 0;
  while (lines == LineOffsets::With && cursor.Next(line, number)) {
    const auto start = static_cast<std::size_t>(line.data() - bytes.data());
    reading.lineStarts.push_back(start);
    reading.lineEnds.push_back(start + line.size());
  }

  const auto count = static_cast<int>(reading.points.size());
  reading.stationOf.assign(reading.points.size(), -1);
  int station = -1;
  for (int i = 0; i < count; ++i) {
    const survey::Point& point = reading.points[i];
    if (point.kind == survey::PointKind::Station) station = i;
    else if (point.kind == survey::PointKind::Observation) reading.stationOf[i] = station;
  }
  reading.byLine.resize(reading.points.size());
  for (int i = 0; i < count; ++i) reading.byLine[i] = i;
  std::stable_sort(reading.byLine.begin(), reading.byLine.end(),
                   [&](int a, int b) { return reading.points[a].line < reading.points[b].line; });
  reading.warningsByLine.resize(reading.warnings.size());
  for (std::size_t i = 0; i < reading.warnings.size(); ++i)
    reading.warningsByLine[i] = static_cast<int>(i);
  std::stable_sort(reading.warningsByLine.begin(), reading.warningsByLine.end(), [&](int a, int b) {
    return reading.warnings[a].line < reading.warnings[b].line;
  });
  return reading;
}

std::span<const int> WarningsOfLine(const PointsReading& reading, long line) {
  const auto& order = reading.warningsByLine;
  const auto first = std::lower_bound(order.begin(), order.end(), line, [&](int index, long l) {
    return reading.warnings[index].line < l;
  });
  const auto last = std::upper_bound(first, order.end(), line, [&](long l, int index) {
    return l < reading.warnings[index].line;
  });
  return {first, last};
}

int PointOfLine(const PointsReading& reading, long line) {
  const auto& byLine = reading.byLine;
  // The first point whose line is after `line`; the record before it is the one.
  auto after = std::upper_bound(byLine.begin(), byLine.end(), line,
                                [&](long l, int index) { return l < reading.points[index].line; });
  if (after == byLine.begin()) return -1;
  const long recordLine = reading.points[*std::prev(after)].line;
  // Where several points share the line, the first of them in input order.
  auto first = std::lower_bound(byLine.begin(), after, recordLine,
                                [&](int index, long l) { return reading.points[index].line < l; });
  return *first;
}

long LineOfOffset(const PointsReading& reading, std::size_t offset) {
  const auto& starts = reading.lineStarts;
  const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
  return static_cast<long>(after - starts.begin());
}

}  // namespace tevra::points
