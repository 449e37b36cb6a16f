#include <gtest/gtest.h>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

using K = PointKind;
using W = WarningKind;

// Values go by type (one result line writes Y before X); a measurement and its result
// line make one point at the instrument's coordinates, checked against the shot (the
// second one 10 mm off); both information-block layouts; a Z-only line makes no point;
// a measurement without a result line is reduced on its own; an `e` line is skipped.
TEST(M5Reader, PolarShotsAndResults) {
  const ReadResult r = ReadM5(ReadFixture("m5/polar.m5"), {});
  const Expected want[] = {
      {"1", "", K::Station, 0, 0, 0, 2},
      {"2", "", K::Observation, 4.750, 6.699, 0.278, 4},
      {"1100", "CONTR", K::Coordinate, 200, 100, 5, 6},
      {"3", "WALL", K::Observation, 10, 0, 0.1, 8},
      {"4", "", K::Observation, 4.760, 6.699, 0.278, 9},
  };
  ExpectPoints(r.points, want);
  EXPECT_EQ(r.unit, LinearUnit::Metre);
  const std::vector<std::pair<W, long>> warnings = {{W::UnsupportedRecord, 7},
                                                    {W::InstrumentMismatch, 9},
                                                    {W::DamagedRecord, 11}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);
}

// V3 is an elevation angle: 10 m at 30° above the horizon, due east of the station at
// the origin, is 10·cos 30° = 8.6603 out and 10·sin 30° = 5 up, H = 0 + 1.6 + 5 - 1.5.
TEST(M5Reader, V3IsAnElevationAngle) {
  const ReadResult r = ReadM5(ReadFixture("m5/elevation_angle.m5"), {});
  const Expected want[] = {
      {"1", "", K::Station, 0, 0, 0, 2},
      {"7", "", K::Observation, 8.6603, 0, 5.1, 4},
  };
  ExpectPoints(r.points, want);
  EXPECT_TRUE(r.warnings.empty());
}

TEST(M5Reader, Detects) {
  EXPECT_GE(DetectM5(ReadFixture("m5/polar.m5")), 90);
  EXPECT_EQ(DetectM5(ReadFixture("zeiss/r5.r5")), 0);
  const Format* format = DetectFormat(ReadFixture("m5/polar.m5"));
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->name, "m5");
}

}  // namespace
}  // namespace survey
