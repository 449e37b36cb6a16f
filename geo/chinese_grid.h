#pragma once
// The coordinate system a Chinese surveyor names by its datum, zone width and central
// meridian (or zone number), and whether eastings carry the zone number; or WGS 84 / UTM by
// zone. The answer is the EPSG CRS it names, found in PROJ's database by its name and
// checked against its projection parameters (deprecated codes never), or, for a central
// meridian no EPSG CRS has (a city grid), a transverse Mercator PROJ string on the datum's
// ellipsoid.
#include <optional>
#include <string>

namespace geo {

enum class ChineseDatum { Cgcs2000, Beijing1954, Xian1980 };

struct ChineseGrid {
  ChineseDatum datum = ChineseDatum::Cgcs2000;
  int zone_width = 3;           // degrees: 3 or 6
  int zone = 0;                 // the zone number, or 0: by the central meridian
  double central_meridian = 0;  // degrees east, where zone is 0
  bool zone_in_easting = false;  // eastings begin with the zone number (39500000.000)
};

// "EPSG:4548", or "+proj=tmerc ... +type=crs" for a city grid; nothing with the reason in
// *error for a choice no CRS fits (a zone number out of range, a city grid with the zone
// number in its eastings, ...).
std::optional<std::string> ChineseGridCrs(const ChineseGrid& grid, std::string* error);

// "EPSG:32650" for WGS 84 / UTM zone 50N; zone 1-60.
std::optional<std::string> UtmCrs(int zone, bool north, std::string* error);

}  // namespace geo
