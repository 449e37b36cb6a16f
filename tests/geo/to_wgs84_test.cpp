#include "geo/to_wgs84.h"

#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// 1e-9 degree is about 0.1 mm on the ground.
constexpr double kDegrees = 1e-9;

struct LonLat {
  std::vector<double> lon, lat;
  geo::Wgs84Result result;
};

LonLat ToLonLat(const char* crs_text, const std::vector<double>& e, const std::vector<double>& n) {
  std::string error;
  const auto crs = geo::Crs::Create(crs_text, &error);
  EXPECT_TRUE(crs) << crs_text << ": " << error;
  if (!crs) return {};
  const auto to = geo::ToWgs84::Create(*crs, &error);
  EXPECT_TRUE(to) << crs_text << ": " << error;
  if (!to) return {};
  LonLat out{std::vector<double>(e.size()), std::vector<double>(e.size()), {}};
  out.result = to->Transform(e, n, out.lon, out.lat);
  return out;
}

// Expected values from PROJ 9.1's cs2cs, run once by hand; it reads and writes the EPSG axis
// order (northing before easting, latitude before longitude):
//   echo "4418000 448000" | cs2cs -d 9 EPSG:4548 EPSG:4326    -> 39.894572537 116.391992977
//   echo "4418000 39448000" | cs2cs -d 9 EPSG:4527 EPSG:4326  -> 39.894572537 116.391992977
//   echo "4418000 448000" | cs2cs -d 9 EPSG:2436 EPSG:4326    -> 39.893868903 116.392009369
//   echo "448000 4418000" | cs2cs -d 9 EPSG:32650 EPSG:4326   -> 39.910492753 116.391608889
//   echo "448000 4418000" | cs2cs -d 9 "+proj=tmerc +lat_0=0 +lon_0=116.5 +k=1 +x_0=500000
//     +y_0=0 +ellps=GRS80 +units=m +no_defs +type=crs" "+proj=longlat +ellps=GRS80 +type=crs"
//                                                             -> 115.891992977 39.894572537
TEST(ToWgs84, MatchesCs2csWithEastingAndLongitudeFirst) {
  const char* city =
      "+proj=tmerc +lat_0=0 +lon_0=116.5 +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m "
      "+no_defs +type=crs";
  struct Case {
    const char* crs;
    double e, n, lon, lat;
    bool ballpark;
  };
  const Case cases[] = {
      {"EPSG:4548", 448000, 4418000, 116.391992977, 39.894572537, false},
      {"EPSG:4527", 39448000, 4418000, 116.391992977, 39.894572537, false},
      {"EPSG:4548+5773", 448000, 4418000, 116.391992977, 39.894572537, false},
      {"EPSG:2436", 448000, 4418000, 116.392009369, 39.893868903, true},
      {"EPSG:32650", 448000, 4418000, 116.391608889, 39.910492753, false},
      {city, 448000, 4418000, 115.891992977, 39.894572537, false},
  };
  for (const Case& c : cases) {
    const LonLat out = ToLonLat(c.crs, {c.e}, {c.n});
    ASSERT_EQ(out.lon.size(), 1u) << c.crs;
    EXPECT_NEAR(out.lon[0], c.lon, kDegrees) << c.crs;
    EXPECT_NEAR(out.lat[0], c.lat, kDegrees) << c.crs;
    EXPECT_EQ(out.result.ballpark, c.ballpark) << c.crs;
    EXPECT_TRUE(out.result.issues.empty()) << c.crs;
  }
}

// EPSG knows Beijing 1954 to WGS 84 (3) for the Pearl River basin (BBOX 18.31N 110.13E to
// 22.89N 116.76E, projinfo -s EPSG:2436 -t EPSG:4326 --spatial-test intersects); EPSG:2436
// is used from 22.6N. Near Shanwei both hold, and cs2cs takes that operation, not the
// ballpark (on Beijing 1954's own geographic CRS, EPSG:4214, the point is 116.199429456):
//   echo "2511593 417740" | cs2cs -d 9 EPSG:2436 EPSG:4326   -> 22.699997122 116.200001413
// Data there are not a ballpark; data that reach beyond it are.
TEST(ToWgs84, BallparkOnlyWhereTheDatasAreaHasNothingBetter) {
  const LonLat coast = ToLonLat("EPSG:2436", {417740}, {2511593});
  ASSERT_EQ(coast.lon.size(), 1u);
  EXPECT_NEAR(coast.lon[0], 116.200001413, kDegrees);
  EXPECT_NEAR(coast.lat[0], 22.699997122, kDegrees);
  EXPECT_FALSE(coast.result.ballpark);
  const LonLat both = ToLonLat("EPSG:2436", {417740, 448000}, {2511593, 4418000});
  ASSERT_EQ(both.lon.size(), 2u);
  EXPECT_NEAR(both.lon[0], 116.200001413, kDegrees);  // each point by its own operation
  EXPECT_NEAR(both.lon[1], 116.392009369, kDegrees);
  EXPECT_TRUE(both.result.ballpark);
  // Xian 1980 has no published operation to WGS 84 at all.
  EXPECT_TRUE(ToLonLat("EPSG:2384", {448000}, {4418000}).result.ballpark);
  // A Beijing 1954 city grid (+ellps=krass, no datum) is a ballpark too.
  EXPECT_TRUE(ToLonLat("+proj=tmerc +lat_0=0 +lon_0=116.5 +k=1 +x_0=500000 +y_0=0 +ellps=krass "
                       "+units=m +no_defs +type=crs",
                       {448000}, {4418000})
                  .result.ballpark);
}

TEST(ToWgs84, ReportsEachPointThatDoesNotFit) {
  using geo::PointProblem;
  // EPSG:4548's area of use is 115.5E to 118.5E; an easting of 200000 lies near 113.6E.
  const LonLat plain = ToLonLat("EPSG:4548", {448000, 39448000, 200000, 448000},
                                {4418000, 4418000, 4418000, 4418000});
  ASSERT_EQ(plain.result.issues.size(), 2u);
  EXPECT_EQ(plain.result.issues[0].index, 1u);
  EXPECT_EQ(plain.result.issues[0].problem, PointProblem::ZoneNumber);
  EXPECT_EQ(plain.result.issues[1].index, 2u);
  EXPECT_EQ(plain.result.issues[1].problem, PointProblem::OutsideArea);
  // Zone 39: eastings from 39,000,000 to below 40,000,000.
  const LonLat zoned = ToLonLat("EPSG:4527", {39448000, 448000, 40448000, 38999999.999},
                                {4418000, 4418000, 4418000, 4418000});
  ASSERT_EQ(zoned.result.issues.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(zoned.result.issues[i].index, i + 1);
    EXPECT_EQ(zoned.result.issues[i].problem, PointProblem::ZoneNumber);
  }
  // Far off an orthographic projection's disc PROJ has no position:
  //   echo "1e8 1e8" | cs2cs "+proj=ortho ..." "+proj=longlat ..."  -> * *
  const LonLat off = ToLonLat("+proj=ortho +lat_0=40 +lon_0=116 +ellps=WGS84 +type=crs", {0, 1e8},
                              {0, 1e8});
  ASSERT_EQ(off.result.issues.size(), 1u);
  EXPECT_EQ(off.result.issues[0].index, 1u);
  EXPECT_EQ(off.result.issues[0].problem, PointProblem::NotTransformed);
  EXPECT_NEAR(off.lon[0], 116, kDegrees);
  EXPECT_NEAR(off.lat[0], 40, kDegrees);
}

TEST(ToWgs84, ZoneRuleOnlyForTransverseMercatorGrids) {
  std::string error;
  struct Case {
    const char* crs;
    bool applies;
    int zone;
  };
  const Case cases[] = {{"EPSG:4527", true, 39}, {"EPSG:2334", true, 20}, {"EPSG:4548", true, 0},
                        {"EPSG:32650", true, 0}, {"EPSG:3857", false, 0}, {"EPSG:4326", false, 0}};
  for (const Case& c : cases) {
    const auto crs = geo::Crs::Create(c.crs, &error);
    ASSERT_TRUE(crs) << error;
    const geo::ZoneRule rule = geo::ZoneRuleOf(*crs);
    EXPECT_EQ(rule.applies, c.applies) << c.crs;
    EXPECT_EQ(rule.zone, c.zone) << c.crs;
  }
}

// Made in a worker thread that has ended by the time it is used and dropped.
TEST(ToWgs84, OutlivesTheThreadThatMadeIt) {
  std::optional<geo::ToWgs84> to;
  std::thread maker([&] {
    std::string error;
    const auto crs = geo::Crs::Create("EPSG:4548", &error);
    if (crs) to = geo::ToWgs84::Create(*crs, &error);
  });
  maker.join();
  ASSERT_TRUE(to);
  std::vector<double> lon(1), lat(1);
  to->Transform(std::vector<double>{448000}, std::vector<double>{4418000}, lon, lat);
  EXPECT_NEAR(lon[0], 116.391992977, kDegrees);
  EXPECT_NEAR(lat[0], 39.894572537, kDegrees);
  to.reset();
}

TEST(CheckUnit, RefusesDataInAnotherUnitAndSaysWhenTheCrsDecides) {
  using survey::LinearUnit;
  std::string error;
  const auto metres = geo::Crs::Create("EPSG:4548", &error);
  const auto us_feet = geo::Crs::Create("EPSG:2229", &error);
  ASSERT_TRUE(metres && us_feet) << error;
  struct Case {
    LinearUnit data;
    const geo::Crs& crs;
    bool refused;
    bool taken;
  };
  const Case cases[] = {
      {LinearUnit::Metre, *metres, false, false},   {LinearUnit::Foot, *metres, true, false},
      {LinearUnit::UsFoot, *metres, true, false},   {LinearUnit::Unknown, *metres, false, true},
      {LinearUnit::UsFoot, *us_feet, false, false}, {LinearUnit::Foot, *us_feet, true, false},
      {LinearUnit::Metre, *us_feet, true, false},
  };
  for (const Case& c : cases) {
    const geo::UnitCheck check = geo::CheckUnit(c.data, c.crs);
    EXPECT_EQ(check.refused, c.refused) << c.crs.Name() << " " << int(c.data);
    EXPECT_EQ(check.taken_from_crs, c.taken) << c.crs.Name() << " " << int(c.data);
    EXPECT_EQ(check.message.empty(), !c.refused && !c.taken) << check.message;
  }
  EXPECT_NE(geo::CheckUnit(LinearUnit::Foot, *metres).message.find("feet"), std::string::npos);
}

// Points straight from a reading, as the window and the command carry them: the same
// cs2cs answer as above (EPSG:4548, 4418000 448000 -> 39.894572537 116.391992977), the
// point that breaks the zone rule reported by its index, and feet data not transformed.
// A single position (the pointer's) comes out the same, without the zone breaker's.
TEST(PointsToWgs84, CarriesPointsInPlaceAndRefusesAnotherUnit) {
  std::string error;
  const auto crs = geo::Crs::Create("EPSG:4548", &error);
  ASSERT_TRUE(crs) << error;
  std::vector<survey::Point> points(2);
  points[0].e = 448000, points[0].n = 4418000;
  points[1].e = 39448000, points[1].n = 4418000;
  const geo::PointsOnWgs84 on = geo::PointsToWgs84(*crs, survey::LinearUnit::Metre, points);
  ASSERT_EQ(on.lon.size(), 2u) << on.error;
  EXPECT_NEAR(on.lon[0], 116.391992977, kDegrees);
  EXPECT_NEAR(on.lat[0], 39.894572537, kDegrees);
  ASSERT_EQ(on.result.issues.size(), 1u);
  EXPECT_EQ(on.result.issues[0].index, 1u);
  EXPECT_EQ(on.result.issues[0].problem, geo::PointProblem::ZoneNumber);

  const geo::PointsOnWgs84 feet = geo::PointsToWgs84(*crs, survey::LinearUnit::Foot, points);
  EXPECT_TRUE(feet.unit.refused);
  EXPECT_TRUE(feet.lon.empty());

  const auto to = geo::ToWgs84::Create(*crs, &error);
  ASSERT_TRUE(to) << error;
  const auto one = to->LonLat(448000, 4418000);
  ASSERT_TRUE(one);
  EXPECT_NEAR(one->first, 116.391992977, kDegrees);
  EXPECT_NEAR(one->second, 39.894572537, kDegrees);
  EXPECT_FALSE(to->LonLat(39448000, 4418000));
}

}  // namespace
