#pragma once
// Grid coordinates to WGS 84 longitude and latitude, through PROJ alone. Coordinates go in
// as easting, northing (longitude, latitude for a geographic CRS) and come out as
// longitude, latitude in degrees, whatever axis order the CRSs declare.
//
// CGCS2000 and WGS 84 agree to about a metre and PROJ knows only a ballpark operation
// between them, so CGCS2000 data are taken to their own geographic CRS (EPSG:4490) and
// used as WGS 84, without a warning; so are PROJ strings on the GRS 1980 or WGS 84
// ellipsoid with no datum named (a CGCS2000 city grid). Other datums go to WGS 84 by the
// operations PROJ chooses for the CRS's area of use, point by point; where the data's
// area has only a ballpark operation (Beijing 1954, Xian 1980) the result says so.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "geo/crs.h"
#include "survey/point.h"

namespace geo {

// Whether data in a declared unit may be given to a CRS. Coordinates are never converted.
struct UnitCheck {
  bool refused = false;         // the data's unit is not the CRS's: nothing may be transformed
  bool taken_from_crs = false;  // the data declare no unit and take the CRS's (say so once)
  std::string message;          // why, in English; empty when the units simply agree
};
UnitCheck CheckUnit(survey::LinearUnit data, const Crs& crs);

enum class PointProblem {
  ZoneNumber,      // the easting does not begin with the CRS's zone number (or is >= 1e6 without)
  NotTransformed,  // PROJ gave no position (its longitude and latitude are HUGE_VAL)
  OutsideArea,     // the position lies outside the CRS's area of use
};

struct PointIssue {
  std::size_t index = 0;  // into the arrays given
  PointProblem problem = PointProblem::NotTransformed;
};

struct Wgs84Result {
  std::vector<PointIssue> issues;  // at most one per point, in index order
  // The data's area has only a ballpark operation to WGS 84: positions may be off by tens of
  // metres or more.
  bool ballpark = false;
};

// The eastings a zone-numbered CRS allows: [zone * 1e6, (zone + 1) * 1e6); without a zone
// number, a transverse Mercator grid's eastings are below 1,000,000. Other CRSs: no rule.
struct ZoneRule {
  int zone = 0;  // 0: the grid has no zone number in its eastings
  bool applies = false;
  bool Allows(double easting) const;
};
ZoneRule ZoneRuleOf(const Crs& crs);

class ToWgs84 {
 public:
  static std::optional<ToWgs84> Create(const Crs& crs, std::string* error);

  // Fills lon and lat (each as long as e and n). A transformation has a PROJ context of its
  // own: it is used by one thread at a time, any thread, and outlives the one that made it.
  Wgs84Result Transform(std::span<const double> e, std::span<const double> n, std::span<double> lon,
                        std::span<double> lat) const;
  // The same for points, their easting and northing taken in place (no copies of a
  // million points' coordinates); lon and lat as long as points.
  Wgs84Result Transform(std::span<const survey::Point> points, std::span<double> lon,
                        std::span<double> lat) const;
  // One position, longitude before latitude, without the ballpark search (quick enough for
  // every move of a pointer); nothing where the easting breaks the zone rule or PROJ gives
  // no position.
  std::optional<std::pair<double, double>> LonLat(double e, double n) const;

  const Crs& Source() const { return crs_; }
  // True where the data are taken as WGS 84 as they are (CGCS2000).
  bool SameAsWgs84() const { return same_as_wgs84_; }

 private:
  template <typename Easting>
  Wgs84Result Check(std::span<double> lon, std::span<double> lat, Easting easting) const;
  bool BallparkFor(std::span<const double> lon, std::span<const double> lat,
                   const std::vector<PointIssue>& issues) const;

  Crs crs_;
  ContextPtr context_;  // before the objects made in it, so it goes after them
  PjPtr source_;
  PjPtr target_;
  PjPtr operation_;
  ZoneRule zone_rule_;
  bool same_as_wgs84_ = false;
};

// Points carried to WGS 84 as the command and the window both do it: the units checked
// first, then every point transformed and checked.
struct PointsOnWgs84 {
  UnitCheck unit;
  std::string error;             // no way to WGS 84: why (the units were fine)
  std::vector<double> lon, lat;  // one per point; empty when refused or without a way
  Wgs84Result result;
};
PointsOnWgs84 PointsToWgs84(const Crs& crs, survey::LinearUnit unit,
                            std::span<const survey::Point> points);

}  // namespace geo
