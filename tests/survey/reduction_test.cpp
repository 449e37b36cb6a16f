// From a shot to a point, on shots worked out by hand (the working beside each),
// both vertical kinds, both distance kinds, face 2, and the stations the instrument left
// unoriented or unknown.
#include "survey/reduction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "survey/angle.h"
#include "survey/format.h"

namespace survey {
namespace {

constexpr double kTenthMm = 5e-5;

double Gon(double g) { return g * kPi / 200; }
double Dms(const char* text) { return *ParseAngle(text, AngleUnit::DmsText); }

void ExpectAt(const std::optional<Reduced>& got, double e, double n, std::optional<double> h) {
  ASSERT_TRUE(got);
  EXPECT_NEAR(got->at.e, e, kTenthMm);
  EXPECT_NEAR(got->at.n, n, kTenthMm);
  ASSERT_EQ(got->at.h.has_value(), h.has_value());
  if (h) {
    EXPECT_NEAR(*got->at.h, *h, kTenthMm);
  }
}

std::vector<WarningKind> Kinds(const Warnings& warnings) {
  std::vector<WarningKind> kinds;
  for (const auto& w : warnings) kinds.push_back(w.kind);
  return kinds;
}

struct Fixture : ::testing::Test {
  Warnings warnings;
  ReadOptions options;
  Reduction reduction{options, warnings};
};

using ReductionTest = Fixture;

// In gon: the backsight lies 50 from the station and is read at 10, so ω = 40;
// α = 150, d = 123.456·sin 95 = 123.0754, E = 1000 + d·sin 150 = 1087.0275,
// N = 2000 + d·cos 150 = 1912.9725, H = 50 + 1.55 + 123.456·cos 95 - 1.8 = 59.4362.
TEST_F(ReductionTest, GonBacksightFromCoordinatesZenithSlope) {
  reduction.SetStation("S1", Xyz{1000, 2000, 50}, 1.55, 1);
  reduction.OrientFromBacksight(Xyz{1100, 2100, std::nullopt}, std::nullopt, Gon(10), 2);
  EXPECT_NEAR(reduction.Orientation(), Gon(40), 1e-12);
  Observation shot{.hz = Gon(110), .vertical = Gon(95), .slope = 123.456, .targetHeight = 1.8};
  const auto p1 = reduction.Reduce(shot, 3);
  ExpectAt(p1, 1087.0275, 1912.9725, 59.4362);
  EXPECT_NEAR(p1->horizontalDistance, 123.0754, kTenthMm);
  EXPECT_TRUE(warnings.empty());
}

// α = 45°30' + 10°29' = 55°59', d = 250·cos 2°18'; E = 5000 + d·sin α = 5207.0518,
// N = 3000 + d·cos α = 3139.7458, H = 100 + 5 + 250·sin 2°18' - 6 = 109.0329 (python3).
TEST_F(ReductionTest, DmsElevationFeetRecordedBacksightAzimuth) {
  reduction.SetStation("ST2", Xyz{5000, 3000, 100}, 5, 1);
  // The recorded azimuth wins over nothing: the backsight has no coordinates here.
  reduction.OrientFromBacksight(std::nullopt, Dms("45.3000"), Dms("0.0000"), 2);
  Observation shot{.hz = Dms("10.2900"),
                   .vertical = Dms("2.1800"),
                   .verticalKind = VerticalKind::Elevation,
                   .slope = 250,
                   .targetHeight = 6};
  ExpectAt(reduction.Reduce(shot, 3), 5207.0518, 3139.7458, 109.0329);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ReductionTest, BacksightCoordinatesWinOverTheRecordedAzimuth) {
  reduction.SetStation("S1", Xyz{1000, 2000, 50}, 0, 1);
  reduction.OrientFromBacksight(Xyz{1000, 2100, 0}, Gon(300), Gon(50), 2);
  EXPECT_NEAR(reduction.Orientation(), Gon(350), 1e-12);  // (0 − 50) into one turn
}

TEST_F(ReductionTest, EveryWayOfMeasuringTheSameShotLandsOnOnePoint) {
  // F1 Hz 47°18', ζ 88°30', s 35.000, i = t = 1.500, oriented circle.
  reduction.SetStation("", Xyz{0, 0, 0}, 1.5, 1);
  reduction.SetOriented();
  const double zenith = Dms("88.3000");
  const double hd = 35 * std::sin(zenith);
  const double dh = 35 * std::cos(zenith);
  const Observation shots[] = {
      {.hz = Dms("47.1800"), .vertical = zenith, .slope = 35, .targetHeight = 1.5},
      // Face 2: both angles through the other side.
      {.hz = Dms("227.1800"), .vertical = Dms("271.3000"), .slope = 35, .targetHeight = 1.5},
      // The same as an elevation angle of 1°30'.
      {.hz = Dms("47.1800"),
       .vertical = Dms("1.3000"),
       .verticalKind = VerticalKind::Elevation,
       .slope = 35,
       .targetHeight = 1.5},
      // A recorded horizontal distance, face 1 and face 2 (face 2 unnormalised would land
      // on the opposite side of the station).
      {.hz = Dms("47.1800"), .vertical = zenith, .horizontal = hd, .targetHeight = 1.5},
      {.hz = Dms("227.1800"), .vertical = Dms("271.3000"), .horizontal = hd, .targetHeight = 1.5},
      // Slope distance and a recorded height difference, no vertical angle.
      {.hz = Dms("47.1800"), .slope = 35, .heightDiff = dh, .targetHeight = 1.5},
  };
  for (std::size_t i = 0; i < std::size(shots); ++i) {
    SCOPED_TRACE(i);
    const auto got = reduction.Reduce(shots[i], 2);
    ExpectAt(got, 25.7132, 23.7275, 0.9162);
    EXPECT_NEAR(got->horizontalDistance, 34.9880, kTenthMm);
  }
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ReductionTest, HorizontalDistanceCheck) {
  reduction.SetStation("", Xyz{0, 0, 0}, 1.5, 1);
  reduction.SetOriented();
  Observation shot{
      .hz = Dms("227.1800"), .vertical = Dms("271.3000"), .slope = 35, .horizontal = 34.988};
  reduction.CheckHorizontalDistance(shot, 4);
  EXPECT_TRUE(warnings.empty());
  shot.horizontal = 34.996;
  reduction.CheckHorizontalDistance(shot, 5);
  ASSERT_EQ(Kinds(warnings), std::vector{WarningKind::HorizontalDistanceOff});
  EXPECT_EQ(warnings[0].line, 5);
  EXPECT_NEAR(warnings[0].a, -0.0080, 1e-4);
}

TEST_F(ReductionTest, CheckAgainstTheInstrumentsOwnCoordinates) {
  // A Leica shot: the circle is oriented, gon.
  reduction.SetStation("ST17", Xyz{1519.659, 2465.244, 12.412}, 1.35, 1);
  reduction.SetOriented();
  const Observation shot{
      .hz = Gon(281.99190), .vertical = Gon(97.84250), .slope = 72.875, .targetHeight = 1.3};
  const auto got = reduction.Reduce(shot, 2);
  ExpectAt(got, 1449.7204, 2444.9153, 14.9313);
  EXPECT_NEAR(got->horizontalDistance, 72.8332, kTenthMm);
  reduction.CheckAgainstInstrument(shot, Xyz{1449.720, 2444.915, 14.931}, 2);
  EXPECT_TRUE(warnings.empty());

  // An unrecorded new setup 1 cm away: the instrument's coordinates no longer agree.
  reduction.CheckAgainstInstrument(shot, Xyz{1449.730, 2444.915, 14.931}, 3);
  reduction.CheckAgainstInstrument(shot, Xyz{1449.720, 2444.915, 14.925}, 4);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].kind, WarningKind::InstrumentMismatch);
  EXPECT_EQ(warnings[0].line, 3);
  EXPECT_NEAR(warnings[0].a, 0.0096, 1e-4);
  EXPECT_NEAR(warnings[1].b, 0.0063, 1e-4);

  // The instrument's own i for this shot, where the record has one.
  Observation withI = shot;
  withI.instrumentHeight = 1.40;
  reduction.CheckAgainstInstrument(withI, Xyz{1449.720, 2444.915, 14.981}, 5);
  EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(ReductionTest, UnorientedStationWarnsOnceAndUsesTheCircleAsAzimuth) {
  reduction.SetStation("S9", Xyz{10, 20, 0}, 0, 7);
  const Observation shot{.hz = Gon(100), .vertical = Gon(100), .slope = 5};
  ExpectAt(reduction.Reduce(shot, 8), 15, 20, 0.0);
  ExpectAt(reduction.Reduce(shot, 9), 15, 20, 0.0);
  ASSERT_EQ(Kinds(warnings), std::vector{WarningKind::StationNotOriented});
  EXPECT_EQ(warnings[0].line, 8);
  EXPECT_EQ(warnings[0].text, "S9");

  // A backsight with neither coordinates nor azimuth says so where it is recorded.
  reduction.SetStation("S10", Xyz{0, 0, 0}, 0, 10);
  reduction.OrientFromBacksight(std::nullopt, std::nullopt, Gon(30), 11);
  EXPECT_EQ(reduction.Orientation(), 0.0);
  reduction.Reduce(shot, 12);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[1].line, 11);

  // The backsight coordinates of an unknown station say nothing about the direction.
  reduction.SetStation("S11", std::nullopt, 0, 13);
  reduction.OrientFromBacksight(Xyz{0, 100, 0}, std::nullopt, Gon(30), 14);
  EXPECT_EQ(Kinds(warnings).back(), WarningKind::StationNotOriented);
}

TEST(ReductionOrigin, UnknownStationSitsAtTheOriginAndShotsBeforeAnyStationToo) {
  Warnings warnings;
  ReadOptions options;
  options.origin = Xyz{100, 200, 10};
  Reduction reduction(options, warnings);
  const Observation shot{.hz = 0, .vertical = Gon(100), .slope = 5};
  ExpectAt(reduction.Reduce(shot, 1), 100, 205, 10.0);
  ExpectAt(reduction.Reduce(shot, 2), 100, 205, 10.0);
  EXPECT_EQ(Kinds(warnings), std::vector{WarningKind::NoStation});

  reduction.SetStation("X", std::nullopt, 1.0, 3);
  reduction.SetOriented();
  EXPECT_FALSE(reduction.StationKnown());
  ExpectAt(reduction.Reduce(shot, 4), 100, 205, 11.0);
  // Its shots are not checked: the station warning says it already.
  reduction.CheckAgainstInstrument(shot, Xyz{0, 0, 0}, 4);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[1].kind, WarningKind::StationUnknown);
  EXPECT_EQ(warnings[1].line, 3);
  EXPECT_EQ(warnings[1].text, "X");
}

TEST_F(ReductionTest, ShotsThatMakeNoPointAndShotsWithoutHeight) {
  reduction.SetStation("S", Xyz{0, 0, std::nullopt}, 1.5, 1);
  reduction.SetOriented();
  EXPECT_FALSE(reduction.Reduce({.hz = 1, .vertical = 1.5}, 2));  // angles only
  EXPECT_FALSE(reduction.Reduce({.hz = 1, .vertical = 1.5, .slope = 0}, 3));
  EXPECT_FALSE(reduction.Reduce({.hz = 1, .slope = 10}, 4));  // vertical angle needed
  // A 2-D station gives 2-D points; so does a horizontal distance alone.
  ExpectAt(reduction.Reduce({.hz = 0, .vertical = Gon(100), .slope = 10}, 5), 0, 10, std::nullopt);
  reduction.SetStation("T", Xyz{0, 0, 5}, 1.5, 6);
  reduction.SetOriented();
  ExpectAt(reduction.Reduce({.hz = Gon(100), .horizontal = 10}, 7), 10, 0, std::nullopt);
  EXPECT_TRUE(warnings.empty());
}

// Each value below 10^10, their sum not: E = 9e9 + 2e9 sin 100 gon = 1.1e10. A height
// beyond the limit and an overflow to infinity make no point either; each warns.
TEST_F(ReductionTest, ShotsReducedBeyondTheLengthLimitMakeNoPoint) {
  reduction.SetStation("S", Xyz{9e9, 0, 0}, 0, 1);
  reduction.SetOriented();
  EXPECT_FALSE(reduction.Reduce({.hz = Gon(100), .vertical = Gon(100), .slope = 2e9}, 2));
  EXPECT_FALSE(reduction.Reduce({.hz = 0, .vertical = Gon(0.0001), .horizontal = 1e9}, 3));
  ExpectAt(reduction.Reduce({.hz = Gon(300), .vertical = Gon(100), .slope = 2e9}, 4), 7e9, 0, 0);
  reduction.SetStation("T", Xyz{0, 0, 0}, 0, 5);
  reduction.SetOriented();
  EXPECT_FALSE(reduction.Reduce(
      {.hz = 0, .vertical = Gon(100), .horizontal = 1e308, .heightDiff = 1e308}, 6));
  EXPECT_EQ(Kinds(warnings), std::vector<WarningKind>(3, WarningKind::ReductionOutOfRange));
  EXPECT_EQ(warnings.at(0).line, 2);
  EXPECT_EQ(warnings.at(2).line, 6);
}

TEST_F(ReductionTest, PointsAreRememberedByNameLatestWins) {
  reduction.Remember("B1", Xyz{1, 2, 3});
  reduction.Remember("B1", Xyz{4, 5, std::nullopt});
  const auto b1 = reduction.Find("B1");
  ASSERT_TRUE(b1);
  EXPECT_EQ(b1->e, 4);
  EXPECT_FALSE(b1->h);
  EXPECT_FALSE(reduction.Find("B2"));
}

// A backsight is oriented on what is known of it: its coordinate record first, then a
// shot from another station; never a shot from the station being oriented, nor one from
// a station that sits at the origin. Find (where a station without coordinates stands)
// still takes the latest of either kind.
TEST_F(ReductionTest, BacksightsTakeKnownCoordinatesNeverTheStationsOwnShots) {
  const auto e = [](const std::optional<Xyz>& at) { return at ? at->e : -1.0; };
  reduction.SetStation("A", Xyz{0, 0, 0}, 0, 1);
  reduction.Remember("B", Xyz{10, 0, 0});
  reduction.RememberShot("B", Xyz{10.004, 0, 0});  // A's face-2 reading of B
  EXPECT_EQ(e(reduction.FindBacksight("B")), 10);
  EXPECT_EQ(e(reduction.Find("B")), 10.004);
  reduction.RememberShot("C", Xyz{20, 0, 0});  // C only ever shot from A
  EXPECT_FALSE(reduction.FindBacksight("C"));

  reduction.SetStation("D", Xyz{5, 5, 0}, 0, 2);
  EXPECT_EQ(e(reduction.FindBacksight("C")), 20);
  reduction.RememberShot("C", Xyz{20.003, 0, 0});  // and now from D
  EXPECT_EQ(e(reduction.FindBacksight("C")), 20);
  reduction.SetStation("A", Xyz{0, 0, 0}, 0, 3);  // A set up again: D's shot serves
  EXPECT_EQ(e(reduction.FindBacksight("C")), 20.003);

  reduction.SetStation("X", std::nullopt, 0, 4);  // at the origin
  reduction.RememberShot("F", Xyz{1, 1, 0});
  reduction.SetStation("D", Xyz{5, 5, 0}, 0, 5);
  EXPECT_FALSE(reduction.FindBacksight("F"));
  EXPECT_EQ(e(reduction.Find("F")), 1);
}

// The 5 mm of both checks is 5 mm in the data's unit: 0.005 m (also where the data
// declare no unit), 0.005 / 0.3048 = 0.0164 ft, 0.005 * 3937 / 1200 = 0.0164 US ft.
// A difference of 4.9 mm passes and one of 5.1 mm warns, in each.
TEST(ReductionTolerance, FiveMillimetresInTheDatasUnit) {
  struct Case {
    LinearUnit unit;
    double metresPerUnit;
  };
  const Case cases[] = {{LinearUnit::Unknown, 1},
                        {LinearUnit::Metre, 1},
                        {LinearUnit::Foot, 0.3048},
                        {LinearUnit::UsFoot, 1200.0 / 3937}};
  for (const Case& c : cases) {
    for (const double mm : {4.9, 5.1}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.unit) << " " << mm << " mm");
      const double off = mm / 1000 / c.metresPerUnit;
      ReadResult result;
      result.unit = c.unit;
      Reduction reduction(ReadOptions{}, result);
      reduction.SetStation("S", Xyz{0, 0, 0}, 0, 1);
      reduction.SetOriented();
      const Reduced at{Xyz{100, 200, 10}, 0};
      reduction.CheckAgainstInstrument(at, Xyz{100 + off, 200, 10}, 2);
      reduction.CheckAgainstInstrument(at, Xyz{100, 200, 10 + off}, 3);
      // Level sight: s·sin ζ = s.
      reduction.CheckHorizontalDistance({.vertical = Gon(100), .slope = 50, .horizontal = 50 + off},
                                        4);
      EXPECT_EQ(result.warnings.size(), mm > 5 ? 3u : 0u);
    }
  }
}

}  // namespace
}  // namespace survey
