#pragma once
// The points CSV with WGS 84 latitude and longitude in place of E and N:
// name,code,kind,lat,lon,H,line, degrees to 9 decimals (about 0.1 mm), lines ending CRLF
// like the points CSV, fields quoted the same way. Names and codes are the input's bytes.
#include <span>
#include <string>

#include "survey/point.h"

namespace geo {

std::string WriteLatLonCsv(std::span<const survey::Point> points, std::span<const double> lon,
                           std::span<const double> lat);

}  // namespace geo
