/*
 * Carries projected or geographic coordinates onto WGS 84 longitude and latitude with PROJ and
 * flags points whose result is doubtful. CheckUnit compares the data's unit with the CRS's.
 * ToWgs84::Create builds the operation from the CRS's horizontal part, either to EPSG:4326 or, for
 * datums taken as WGS 84, to the CRS's own geodetic CRS. Transform copies eastings and northings
 * into the output spans, and Check transforms them in place, records at most one issue per point
 * in index order, and asks BallparkFor about the data's extent. PointsToWgs84 runs these steps in
 * order.
 */
#include "geo/to_wgs84.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace geo {
namespace {

const char* UnitWord(CrsUnit unit) {
  switch (unit) {
    case CrsUnit::Metre:
      return "metres";
    case CrsUnit::Foot:
      return "feet";
    case CrsUnit::UsFoot:
      return "US survey feet";
    case CrsUnit::Degree:
      return "degrees";
    case CrsUnit::Other:
      break;
  }
  return "another unit";
}

std::optional<CrsUnit> AsCrsUnit(survey::LinearUnit unit) {
  switch (unit) {
    case survey::LinearUnit::Metre:
      return CrsUnit::Metre;
    case survey::LinearUnit::Foot:
      return CrsUnit::Foot;
    case survey::LinearUnit::UsFoot:
      return CrsUnit::UsFoot;
    case survey::LinearUnit::Unknown:
      break;
  }
  return std::nullopt;
}

bool Near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

// CGCS2000 itself, or a datum PROJ knows only by an ellipsoid that is GRS 1980 or WGS 84 (a
// PROJ string with +ellps and no datum): data that are taken as WGS 84 as they are.
bool TakenAsWgs84(PJ_CONTEXT* ctx, const PJ* horizontal) {
  // A bound CRS carries its own way to WGS 84, which must be used instead of taking the data as
  // WGS 84.
  if (proj_get_type(horizontal) == PJ_TYPE_BOUND_CRS) return false;
  PjPtr datum(proj_crs_get_datum_forced(ctx, horizontal));
  if (!datum) return false;
  const std::string name = proj_get_name(datum.get()) ? proj_get_name(datum.get()) : "";
  if (name == "China 2000") return true;
  // Datum names starting "Unknown based on" are taken as datums that PROJ built from an ellipsoid
  // alone; any other named datum is not taken as WGS 84.
  if (name.rfind("Unknown based on", 0) != 0) return false;
  PjPtr ellipsoid(proj_get_ellipsoid(ctx, horizontal));
  double a = 0, b = 0, inverse_flattening = 0;
  int computed = 0;
  if (!ellipsoid || !proj_ellipsoid_get_parameters(ctx, ellipsoid.get(), &a, &b, &computed,
                                                   &inverse_flattening)) {
    return false;
  }
  // The semi-major axis must be exactly 6378137, and the inverse flattening must be that of GRS
  // 1980 or WGS 84 within 1e-6.
  return a == 6378137.0 && (Near(inverse_flattening, 298.257222101, 1e-6) ||
                            Near(inverse_flattening, 298.257223563, 1e-6));
}

PjPtr CrsToCrs(PJ_CONTEXT* ctx, const Crs& crs, const PJ* source, const PJ* target) {
  PJ_AREA* area = nullptr;
  // The CRS's area of use, when known, guides PROJ's choice among candidate operations.
  if (crs.Area()) {
    area = proj_area_create();
    proj_area_set_bbox(area, crs.Area()->west, crs.Area()->south, crs.Area()->east,
                       crs.Area()->north);
  }
  PjPtr raw(proj_create_crs_to_crs_from_pj(ctx, source, target, area, nullptr));
  if (area) proj_area_destroy(area);
  if (!raw) return nullptr;
  // Normalising sets the axis order to longitude, latitude and easting, northing, whatever order
  // the CRS definitions declare.
  return PjPtr(proj_normalize_for_visualization(ctx, raw.get()));
}

bool Inside(const AreaOfUse& area, double lon, double lat) {
  if (lat < area.south || lat > area.north) return false;
  // Example across the antimeridian: west 170 and east -170 hold longitudes 175 and -175 but not
  // 0.
  if (area.west <= area.east) return lon >= area.west && lon <= area.east;
  return lon >= area.west || lon <= area.east;  // across the antimeridian
}

bool Finite(double lon, double lat) {
  return std::isfinite(lon) && std::isfinite(lat) && lon != HUGE_VAL && lat != HUGE_VAL;
}

}  // namespace

UnitCheck CheckUnit(survey::LinearUnit data, const Crs& crs) {
  UnitCheck check;
  const std::optional<CrsUnit> unit = AsCrsUnit(data);
  // An undeclared unit is not refused: the CRS's unit is assumed and only reported. Matching units
  // leave the message empty and neither flag set.
  if (!unit) {
    check.taken_from_crs = true;
    check.message = std::string("the data declare no unit: taken to be in ") +
                    UnitWord(crs.Unit()) + ", the unit of " + crs.Name();
  } else if (*unit != crs.Unit()) {
    check.refused = true;
    check.message = std::string("the data are in ") + UnitWord(*unit) + " but " + crs.Name() +
                    " is in " +
                    (crs.Unit() == CrsUnit::Other ? crs.UnitName() : UnitWord(crs.Unit()));
  }
  return check;
}

bool ZoneRule::Allows(double easting) const {
  if (!applies) return true;
  // Zone 0 means a plain 500000 false easting, so only eastings below 1e6, which carry no zone
  // number, pass.
  if (zone == 0) return easting < 1e6;
  return easting >= zone * 1e6 && easting < (zone + 1) * 1e6;
}

ZoneRule ZoneRuleOf(const Crs& crs) {
  ZoneRule rule;
  // Only metre Transverse Mercator CRSs get a rule; any other CRS allows every easting.
  if (crs.IsGeographic() || crs.Unit() != CrsUnit::Metre) return rule;
  PJ_CONTEXT* ctx = ThreadContext();
  PjPtr pj = crs.MakePj();
  PjPtr horizontal = HorizontalPart(pj.get());
  PjPtr conversion(horizontal ? proj_crs_get_coordoperation(ctx, horizontal.get()) : nullptr);
  if (!conversion) return rule;
  const char* method = nullptr;
  if (!proj_coordoperation_get_method_info(ctx, conversion.get(), nullptr, nullptr, &method) ||
      method == nullptr || std::string(method) != "9807") {  // EPSG 9807: Transverse Mercator
    return rule;
  }
  const std::optional<double> false_easting = ProjectionParameter(conversion.get(), "8806");
  if (!false_easting) return rule;
  if (*false_easting == 500000) {
    rule.applies = true;
  } else if (*false_easting > 1e6 && std::fmod(*false_easting - 500000, 1e6) == 0) {
    // Example: a false easting of 39500000, less 500000, is a whole number of millions, so zone 39
    // allows eastings from 39000000 up to, but not including, 40000000.
    rule.applies = true;
    rule.zone = static_cast<int>(*false_easting / 1e6);
  }
  return rule;
}

std::optional<ToWgs84> ToWgs84::Create(const Crs& crs, std::string* error) {
  TakeProjError();
  ToWgs84 to;
  to.context_ = MakeContext();
  PJ_CONTEXT* ctx = to.context_.get();
  to.crs_ = crs;
  PjPtr pj(proj_create(ctx, crs.Text().c_str()));
  // A compound CRS's vertical part has no say here; a bound CRS keeps its own way to
  // WGS 84 (a PROJ string's +towgs84).
  if (pj && proj_get_type(pj.get()) == PJ_TYPE_COMPOUND_CRS) {
    // Sub-CRS 0 of a compound CRS is its horizontal part.
    to.source_.reset(proj_crs_get_sub_crs(ctx, pj.get(), 0));
  } else {
    to.source_ = std::move(pj);
  }
  if (!to.source_) {
    *error = "PROJ no longer takes " + crs.Text();
    return std::nullopt;
  }
  to.same_as_wgs84_ = TakenAsWgs84(ctx, to.source_.get());
  // For data taken as WGS 84, the target is the source's own geodetic CRS, so the operation only
  // unprojects and applies no datum shift.
  to.target_.reset(to.same_as_wgs84_ ? proj_crs_get_geodetic_crs(ctx, to.source_.get())
                                     : proj_create(ctx, "EPSG:4326"));
  if (to.target_) to.operation_ = CrsToCrs(ctx, crs, to.source_.get(), to.target_.get());
  if (!to.operation_) {
    *error = "PROJ has no way from " + crs.Name() + " to WGS 84: " + TakeProjError();
    return std::nullopt;
  }
  to.zone_rule_ = ZoneRuleOf(crs);
  return to;
}

Wgs84Result ToWgs84::Transform(std::span<const double> e, std::span<const double> n,
                               std::span<double> lon, std::span<double> lat) const {
  // Only as many points as the shortest span holds are transformed; entries beyond that in lon and
  // lat are left as they were.
  const std::size_t count = std::min({e.size(), n.size(), lon.size(), lat.size()});
  std::copy_n(e.begin(), count, lon.begin());
  std::copy_n(n.begin(), count, lat.begin());
  // The easting callback reads the input e, because lon is overwritten by the transformation
  // before the zone check.
  return Check(lon.first(count), lat.first(count), [&](std::size_t i) { return e[i]; });
}

Wgs84Result ToWgs84::Transform(std::span<const survey::Point> points, std::span<double> lon,
                               std::span<double> lat) const {
  const std::size_t count = std::min({points.size(), lon.size(), lat.size()});
  for (std::size_t i = 0; i < count; ++i) {
    lon[i] = points[i].e;
    lat[i] = points[i].n;
  }
  return Check(lon.first(count), lat.first(count), [&](std::size_t i) { return points[i].e; });
}

// Transforms lon and lat (holding eastings and northings) in place and checks each point.
template <typename Easting>
Wgs84Result ToWgs84::Check(std::span<double> lon, std::span<double> lat, Easting easting) const {
  const std::size_t count = lon.size();
  // One call transforms every point in place, with lon and lat as strided arrays of doubles and no
  // z or t.
  proj_trans_generic(operation_.get(), PJ_FWD, lon.data(), sizeof(double), count, lat.data(),
                     sizeof(double), count, nullptr, 0, 0, nullptr, 0, 0);
  Wgs84Result result;
  for (std::size_t i = 0; i < count; ++i) {
    // The checks run in this order and a point gets only the first problem found: a zone-number
    // mismatch outranks a failed transformation, which outranks lying outside the area.
    if (!zone_rule_.Allows(easting(i))) {
      result.issues.push_back({i, PointProblem::ZoneNumber});
    } else if (!Finite(lon[i], lat[i])) {
      result.issues.push_back({i, PointProblem::NotTransformed});
    } else if (crs_.Area() && !Inside(*crs_.Area(), lon[i], lat[i])) {
      result.issues.push_back({i, PointProblem::OutsideArea});
    }
  }
  result.ballpark = BallparkFor(lon, lat, result.issues);
  return result;
}

std::optional<std::pair<double, double>> ToWgs84::LonLat(double e, double n) const {
  // Unlike Check, this single-point path does not test the area of use.
  if (!zone_rule_.Allows(e)) return std::nullopt;
  double lon = e, lat = n;
  proj_trans_generic(operation_.get(), PJ_FWD, &lon, sizeof(double), 1, &lat, sizeof(double), 1,
                     nullptr, 0, 0, nullptr, 0, 0);
  if (!Finite(lon, lat)) return std::nullopt;
  return std::pair{lon, lat};
}

// Whether the best operation PROJ has for the whole extent of the data is a ballpark one:
// one whose area holds every point, as the operation chosen point by point may differ.
bool ToWgs84::BallparkFor(std::span<const double> lon, std::span<const double> lat,
                          const std::vector<PointIssue>& issues) const {
  if (same_as_wgs84_) return false;
  double west = std::numeric_limits<double>::max(), south = west;
  double east = std::numeric_limits<double>::lowest(), north = east;
  auto issue = issues.begin();
  for (std::size_t i = 0; i < lon.size(); ++i) {
    while (issue != issues.end() && issue->index < i) ++issue;
    // Issues arrive in increasing index order, as Check pushes them, so one forward pass finds
    // each point's issue. Points outside the area still have a position and count towards the
    // extent, while zone and transformation failures do not.
    if (issue != issues.end() && issue->index == i && issue->problem != PointProblem::OutsideArea)
      continue;
    west = std::min(west, lon[i]), east = std::max(east, lon[i]);
    south = std::min(south, lat[i]), north = std::max(north, lat[i]);
  }
  // When every point failed, the bounds stay inverted and the answer is not ballpark.
  if (west > east) return false;  // no position at all
  // PROJ finds no area that strictly contains an empty box: give a single point some room.
  constexpr double kRoom = 1e-7;
  west -= kRoom, south -= kRoom, east += kRoom, north += kRoom;
  PJ_CONTEXT* ctx = context_.get();
  PJ_OPERATION_FACTORY_CONTEXT* factory = proj_create_operation_factory_context(ctx, nullptr);
  proj_operation_factory_context_set_area_of_interest(ctx, factory, west, south, east, north);
  proj_operation_factory_context_set_spatial_criterion(ctx, factory,
                                                       PROJ_SPATIAL_CRITERION_STRICT_CONTAINMENT);
  // Operations whose grids are not installed are discarded, so the best remaining operation is one
  // that can run.
  proj_operation_factory_context_set_grid_availability_use(
      ctx, factory, PROJ_GRID_AVAILABILITY_DISCARD_OPERATION_IF_MISSING_GRID);
  PJ_OBJ_LIST* list = proj_create_operations(ctx, source_.get(), target_.get(), factory);
  bool ballpark = true;
  if (list && proj_list_get_count(list) > 0) {
    PjPtr best(proj_list_get(ctx, list, 0));
    // The list's first entry is taken as the best; an empty list or a null entry counts as
    // ballpark.
    ballpark = !best || proj_coordoperation_has_ballpark_transformation(ctx, best.get());
  }
  proj_list_destroy(list);
  proj_operation_factory_context_destroy(factory);
  return ballpark;
}

PointsOnWgs84 PointsToWgs84(const Crs& crs, survey::LinearUnit unit,
                            std::span<const survey::Point> points) {
  PointsOnWgs84 out;
  out.unit = CheckUnit(unit, crs);
  // A refused unit returns with lon and lat empty and error unset; the reason is in
  // out.unit.message.
  if (out.unit.refused) return out;
  const std::optional<ToWgs84> to = ToWgs84::Create(crs, &out.error);
  // On failure Create has already put the reason in out.error.
  if (!to) return out;
  out.lon.resize(points.size());
  out.lat.resize(points.size());
  out.result = to->Transform(points, out.lon, out.lat);
  return out;
}

}  // namespace geo
