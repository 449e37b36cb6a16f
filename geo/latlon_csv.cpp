#include "geo/latlon_csv.h"

#include <string_view>

#include "survey/number.h"

namespace geo {
namespace {

void AppendField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string WriteLatLonCsv(std::span<const survey::Point> points, std::span<const double> lon,
                           std::span<const double> lat) {
  std::string out = "name,code,kind,lat,lon,H,line\r\n";
  out.reserve(out.size() + points.size() * 80);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const survey::Point& p = points[i];
    AppendField(out, p.name);
    out += ',';
    AppendField(out, p.code);
    out += ',';
    out += survey::KindCode(p.kind);
    out += ',' + survey::FormatFixed(lat[i], 9) + ',' + survey::FormatFixed(lon[i], 9) + ',';
    if (p.h) out += survey::FormatFixed(*p.h, 4);
    out += ',' + std::to_string(p.line) + "\r\n";
  }
  return out;
}

}  // namespace geo
