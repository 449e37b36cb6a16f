/*
 * Turns a Chinese Gauss-Kruger grid choice, or a UTM zone, into a CRS text for PROJ. The central
 * meridian comes from the zone number or is given directly. PROJ's EPSG database is then searched
 * for a projected CRS with exactly the expected name whose projection parameters also match,
 * giving "EPSG:<code>". Only the Chinese grid without zone-prefixed eastings falls back to a tmerc
 * PROJ string; the other paths report an error through the error pointer, which is dereferenced
 * without a check.
 */
#include "geo/chinese_grid.h"

#include <cmath>
#include <cstdio>

#include "geo/crs.h"

namespace geo {
namespace {

// The projection parameters a found CRS must carry, in degrees and metres, each compared within
// 1e-7 by Near.
struct Expected {
  double central_meridian;
  double scale;
  double false_easting;
  double false_northing;
};

const char* DatumName(ChineseDatum datum) {
  switch (datum) {
    case ChineseDatum::Beijing1954:
      return "Beijing 1954";
    case ChineseDatum::Xian1980:
      return "Xian 1980";
    case ChineseDatum::Cgcs2000:
      break;
  }
  return "CGCS2000";
}

// The ellipsoid each datum is defined on, in PROJ's names.
const char* Ellipsoid(ChineseDatum datum) {
  switch (datum) {
    case ChineseDatum::Beijing1954:
      return "krass";
    case ChineseDatum::Xian1980:
      return "IAU76";
    case ChineseDatum::Cgcs2000:
      break;
  }
  return "GRS80";
}

// A parameter the conversion lacks never matches.
bool Near(std::optional<double> value, double expected) {
  return value && std::abs(*value - expected) < 1e-7;
}

// The CRS of PROJ's EPSG database with exactly this name, if its projection is the one
// expected; "EPSG:<code>".
std::optional<std::string> FindByName(const std::string& name, const Expected& expected) {
  PJ_CONTEXT* ctx = ThreadContext();
  const PJ_TYPE types[] = {PJ_TYPE_PROJECTED_CRS};
  PJ_OBJ_LIST* list = proj_create_from_name(ctx, "EPSG", name.c_str(), types, 1, 0, 0, nullptr);
  std::optional<std::string> found;
  const int count = list ? proj_list_get_count(list) : 0;
  // Stops at the first match; deprecated entries are skipped and the name is compared again, so
  // only an exact spelling counts.
  for (int i = 0; i < count && !found; ++i) {
    PjPtr crs(proj_list_get(ctx, list, i));
    if (!crs || proj_is_deprecated(crs.get()) || name != proj_get_name(crs.get())) continue;
    PjPtr conversion(proj_crs_get_coordoperation(ctx, crs.get()));
    if (!conversion) continue;
    // EPSG parameter codes: 8802 longitude of natural origin, 8805 scale factor,
    // 8806 false easting, 8807 false northing.
    if (Near(ProjectionParameter(conversion.get(), "8802"), expected.central_meridian) &&
        Near(ProjectionParameter(conversion.get(), "8805"), expected.scale) &&
        Near(ProjectionParameter(conversion.get(), "8806"), expected.false_easting) &&
        Near(ProjectionParameter(conversion.get(), "8807"), expected.false_northing)) {
      found = std::string("EPSG:") + proj_get_id_code(crs.get(), 0);
    }
  }
  proj_list_destroy(list);
  return found;
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string CityGrid(ChineseDatum datum, double central_meridian) {
  return "+proj=tmerc +lat_0=0 +lon_0=" + Format("%.10g", central_meridian) +
         " +k=1 +x_0=500000 +y_0=0 +ellps=" + Ellipsoid(datum) + " +units=m +no_defs +type=crs";
}

// The zone whose central meridian this is, or 0.
int ZoneOf(double central_meridian, int width) {
  // 3-degree zones are centred on multiples of 3 and 6-degree zones on 6n-3: a meridian of 117
  // gives zone 39 or zone 20, while 118.5 gives 0.
  const double zone = width == 3 ? central_meridian / 3 : (central_meridian + 3) / 6;
  return zone >= 1 && zone == std::floor(zone) ? static_cast<int>(zone) : 0;
}

}  // namespace

std::optional<std::string> ChineseGridCrs(const ChineseGrid& grid, std::string* error) {
  if (grid.zone_width != 3 && grid.zone_width != 6) {
    *error = "a zone is 3 or 6 degrees wide";
    return std::nullopt;
  }
  const int last = grid.zone_width == 3 ? 120 : 60;
  // Zone 0 means the given central meridian is used instead; there are 120 three-degree and 60
  // six-degree zones.
  if (grid.zone != 0 && (grid.zone < 1 || grid.zone > last)) {
    *error = "no " + std::to_string(grid.zone_width) + "-degree zone " + std::to_string(grid.zone);
    return std::nullopt;
  }
  // For example, 6-degree zone 20 gives 117, as does 3-degree zone 39.
  const double cm = grid.zone != 0
                        ? (grid.zone_width == 3 ? 3.0 * grid.zone : 6.0 * grid.zone - 3)
                        : grid.central_meridian;
  // Written as a negation so that a NaN meridian is also rejected.
  if (!(cm > -180 && cm <= 180)) {
    *error = "a central meridian lies between -180 and 180 degrees";
    return std::nullopt;
  }
  const int zone = ZoneOf(cm, grid.zone_width);
  const std::string prefix = std::string(DatumName(grid.datum)) +
                             (grid.zone_width == 3 ? " / 3-degree Gauss-Kruger " : " / Gauss-Kruger ");
  // Eastings carry the zone number in front: zone 39 has a false easting of 39,500,000. Only an
  // EPSG match is accepted here, with no fallback string.
  if (grid.zone_in_easting) {
    std::optional<std::string> found;
    if (zone != 0) {
      found = FindByName(prefix + "zone " + std::to_string(zone),
                         {cm, 1.0, zone * 1e6 + 500000, 0});
    }
    if (!found) {
      *error = "no EPSG coordinate system has the zone number of a central meridian of " +
               Format("%.10g", cm) + " degrees in its eastings";
    }
    return found;
  }
  // Only whole, positive meridians are tried under a "CM 117E" style name, with a plain 500,000
  // false easting.
  if (cm == std::floor(cm) && cm > 0) {
    const std::string name = prefix + "CM " + std::to_string(static_cast<int>(cm)) + "E";
    if (auto found = FindByName(name, {cm, 1.0, 500000, 0})) return found;
  }
  return CityGrid(grid.datum, cm);
}

std::optional<std::string> UtmCrs(int zone, bool north, std::string* error) {
  if (zone < 1 || zone > 60) {
    *error = "a UTM zone is numbered 1 to 60";
    return std::nullopt;
  }
  const std::string name =
      "WGS 84 / UTM zone " + std::to_string(zone) + (north ? "N" : "S");
  // The UTM central meridian is 6 × zone − 183, so zone 50 gives 117; southern zones have a false
  // northing of 10,000,000.
  auto found = FindByName(name, {6.0 * zone - 183, 0.9996, 500000, north ? 0.0 : 10000000.0});
  if (!found) *error = "PROJ's database has no " + name;
  return found;
}

}  // namespace geo
