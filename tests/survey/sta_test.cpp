#include <gtest/gtest.h>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

using K = PointKind;
using W = WarningKind;

// XYZ as E,N,H, ENZ as E,N,H and NEZ as N,E,H; a backsight by name oriented from its
// coordinates with a circle reading of 10°59'59"; the backsight shot is a point, an
// angles-only SA is not; a data line without a header, a bad DMS text, and a station
// without coordinates (`STAST9`, no blank) are warned. Worked with python3, degrees:
//   ω = atan2(120, 50) - (10 + 59/60 + 59/3600) = 56.380413 (B1 is 120 E, 50 N of S1);
//   the backsight shot at Hz 10°59'59", 130 m level lands on B1, H 50 + 1.55 - 1.8;
//   P1: az = ω + 90, d = 123.456·sin 85.5°, E 1000 + d·sin az = 1068.1439,
//   N 2000 + d·cos az = 1897.5112, H 50 + 1.55 + 123.456·cos 85.5° - 1.8 = 59.4362.
TEST(StaReader, DmsBacksightAndShots) {
  const ReadResult r = ReadSta(ReadFixture("sta/dms_backsight_and_shots.sta"), {});
  const Expected want[] = {
      {"S1", "STN", K::Station, 1000, 2000, 50, 1},
      {"B1", "CTRL", K::Coordinate, 1120, 2050, std::nullopt, 3},
      {"B2", "", K::Coordinate, 1100, 2100, std::nullopt, 5},
      {"B1", "", K::Observation, 1120, 2050, 49.75, 8},
      {"P1", "FENCE", K::Observation, 1068.1439, 1897.5112, 59.4362, 10},
      {"ST9", "", K::Station, 0, 0, 0, 18},
  };
  ExpectPoints(r.points, want);
  const std::vector<std::pair<W, long>> warnings = {{W::DamagedRecord, 14},
                                                    {W::NotDmsAngle, 17},
                                                    {W::StationUnknown, 18}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);
}

TEST(StaReader, Detects) {
  const Format* format = DetectFormat(ReadFixture("sta/dms_backsight_and_shots.sta"));
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->name, "sta");
  EXPECT_EQ(DetectSta(ReadFixture("rw5/traps.rw5")), 0);
}

}  // namespace
}  // namespace survey
