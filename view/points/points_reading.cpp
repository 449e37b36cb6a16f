#include "view/points/points_reading.h"

#include <algorithm>
#include <cstring>

#include "survey/lines.h"
#include "survey/number.h"

namespace tevra::points {

PointsReading ReadPoints(std::string bytes, std::string_view format,
                         const survey::ReadOptions& options) {
  PointsReading reading;
  reading.empty = bytes.empty();
  if (reading.empty) return reading;

  const survey::Format* reader = format == kAutoFormat ? survey::DetectFormat(bytes)
                                                       : survey::FindFormat(format);
  if (!reader || !reader->read) return reading;
  reading.format = reader->name;
  survey::ReadResult result = reader->read(bytes, options);
  reading.points = std::move(result.points);
  reading.warnings = std::move(result.warnings);
  reading.unit = result.unit;

  // The same lines the engine counted, so that a point's line number finds its bytes.
  survey::LineCursor cursor(bytes);
  std::string_view line;
  long number = 0;
  while (cursor.Next(line, number)) {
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
  return reading;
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

std::optional<survey::Xyz> ParseOrigin(std::string_view text) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t comma = text.find(',');
    fields.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (fields.size() < 2 || fields.size() > 3) return std::nullopt;
  const auto e = survey::ParseDecimal(fields[0]);
  const auto n = survey::ParseDecimal(fields[1]);
  if (!e || !n) return std::nullopt;
  survey::Xyz origin{*e, *n, std::nullopt};
  if (fields.size() == 3) {
    origin.h = survey::ParseDecimal(fields[2]);
    if (!origin.h) return std::nullopt;
  }
  return origin;
}

namespace {
// 4 decimals without the zeros that say nothing: "0", "512.3".
std::string Short(double value) {
  std::string text = survey::FormatFixed(value, 4);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}
}  // namespace

std::string FormatOrigin(const survey::Xyz& origin) {
  std::string text = Short(origin.e) + ',' + Short(origin.n);
  if (origin.h) text += ',' + Short(*origin.h);
  return text;
}

}  // namespace tevra::points
