#include <gtest/gtest.h>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

using K = PointKind;
using W = WarningKind;

// XYZ as E,N,H and NEZ as N,E,H; a backsight by name oriented from coordinates; the
// backsight shot is a point, an angles-only SA is not; a data line without a header, a
// bad DMS text, and a station without coordinates (`STAST9`, no blank) are warned.
TEST(StaReader, ExampleOneInDms) {
  const ReadResult r = ReadSta(ReadFixture("sta/example1.sta"), {});
  const Expected want[] = {
      {"S1", "STN", K::Station, 1000, 2000, 50, 1},
      {"B1", "CTRL", K::Coordinate, 1100, 2100, std::nullopt, 3},
      {"B1", "", K::Observation, 1100, 2100, 49.75, 6},
      {"P1", "FENCE", K::Observation, 1087.0275, 1912.9725, 59.4362, 8},
      {"ST9", "", K::Station, 0, 0, 0, 16},
  };
  ExpectPoints(r.points, want);
  const std::vector<std::pair<W, long>> warnings = {{W::DamagedRecord, 12},
                                                    {W::NotDmsAngle, 15},
                                                    {W::StationUnknown, 16}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);
}

TEST(StaReader, Detects) {
  const Format* format = DetectFormat(ReadFixture("sta/example1.sta"));
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->name, "sta");
  EXPECT_EQ(DetectSta(ReadFixture("rw5/traps.rw5")), 0);
}

}  // namespace
}  // namespace survey
