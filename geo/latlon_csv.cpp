/*
 * Builds the latitude/longitude points CSV in memory: a header, then one CRLF row per point. The
 * columns put latitude before longitude, although the arguments come longitude first.
 */
#include "geo/latlon_csv.h"

#include <string_view>

#include "survey/number.h"

namespace geo {

std::string WriteLatLonCsv(std::span<const survey::Point> points, std::span<const double> lon,
                           std::span<const double> lat) {
  std::string out = "name,code,kind,lat,lon,H,line\r\n";
  out.reserve(out.size() + points.size() * 80);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const survey::Point& p = points[i];
    survey::AppendCsvField(out, p.name);
    out += ',';
    survey::AppendCsvField(out, p.code);
    out += ',';
    out += survey::KindCode(p.kind);
    out += ',' + survey::FormatFixed(lat[i], 9) + ',' + survey::FormatFixed(lon[i], 9) + ',';
    // An unknown height leaves the H field empty between its commas.
    if (p.h) out += survey::FormatFixed(*p.h, 4);
    out += ',' + std::to_string(p.line) + "\r\n";
  }
  return out;
}

}  // namespace geo
