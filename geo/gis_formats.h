#pragma once
// The formats that put points on a map: one row per format, like survey's format table,
// with what a caller needs to offer and write it (GDAL's driver, whether it needs a CRS,
// whether it may go to standard output, whether it holds longitude and latitude). Nothing
// else names one of these formats.
#include <span>
#include <string_view>

namespace geo {

enum GisTrait : unsigned {
  kNeedsCrs = 1u << 0,  // its coordinates are longitude and latitude: no CRS, no file
  kToStdout = 1u << 1,  // it may be written to standard output ('-')
  kLonLat = 1u << 2,    // it is handed WGS 84 longitude and latitude, not grid values
  // The row serves only when a CRS is given; without one survey's row of the same name
  // writes the file (grid values, as a local grid has no other).
  kOnlyWithCrs = 1u << 3,
};

struct GisFormat {
  std::string_view name;
  std::string_view description;  // the label in English, one line
  std::string_view label;        // the label in Chinese (UTF-8)
  // Without dots, lower case, separated by blanks; the first is the one a file is given.
  std::string_view extensions;
  // GDAL's driver name; empty: the points CSV with lat,lon (WriteLatLonCsv).
  std::string_view driver;
  unsigned traits = 0;

  bool Has(GisTrait trait) const { return (traits & trait) != 0; }
};

std::span<const GisFormat> GisFormats();
const GisFormat* FindGisFormat(std::string_view name);

}  // namespace geo
