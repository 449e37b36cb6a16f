#include <gtest/gtest.h>

#include <cmath>

#include "point_table.h"
#include "survey/angle.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

using K = PointKind;
using W = WarningKind;

// A face 1 / face 2 pair: both land on the same point.
TEST(Rw5Reader, ExampleThreeBothFaces) {
  const ReadResult r = ReadRw5(ReadFixture("rw5/example3.rw5"), {});
  const Expected want[] = {
      {"S3", "", K::Station, 0, 0, 0, 1},
      {"7", "POST", K::Observation, 25.7132, 23.7275, 0.9162, 4},
      {"7", "POST", K::Observation, 25.7132, 23.7275, 0.9162, 5},
  };
  ExpectPoints(r.points, want);
  EXPECT_EQ(r.unit, LinearUnit::Unknown);  // no MO: nothing is assumed
  EXPECT_TRUE(r.warnings.empty());
}

// Commented `--MO`, `--LS`, `--SS` and `--SP104` records are notes; notes keep their
// commas and Latin-1 bytes; angles right turn from the backsight given by coordinates;
// an angle-only shot makes no point; a bad DMS text is named and skipped.
TEST(Rw5Reader, TrapsCommentedRecordsAndNotes) {
  const ReadResult r = ReadRw5(ReadFixture("rw5/traps.rw5"), {});
  const Expected want[] = {
      {"100", "IRON PIN,FOUND", K::Coordinate, 1000, 2000, 50, 4},
      {"101", "NAIL 45\xb0", K::Coordinate, 1100, 2100, std::nullopt, 5},
      {"100", "", K::Station, 1000, 2000, 50, 6},
      {"101", "BS CHECK", K::Observation, 1100, 2100, 49.75, 10},
      {"102", "FENCE,OLD", K::Observation, 1087.0275, 1912.9725, 59.4362, 11},
      {"107", "", K::Observation, 1010, 2000, 49.75, 16},
  };
  ExpectPoints(r.points, want);
  EXPECT_EQ(r.unit, LinearUnit::Metre);
  const std::vector<std::pair<W, long>> warnings = {{W::NotDmsAngle, 15}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);
}

// Bearings, deflections and angles left all meet the same azimuth of 135° from a
// station oriented at 45°; gon angles with AU1; AD1 counts azimuths from south.
TEST(Rw5Reader, HorizontalFieldKinds) {
  const std::string head =
      "SP,PNA,N 0.0000,E 0.0000,EL0.0000\nSP,PNB,N 100.0000,E 100.0000,EL0.0000\n"
      "OC,OPA\nBK,OPA,BPB,BC0.0000\nLS,HI0.000,HR0.000\n";
  const double east = 10 * std::sin(135 * kPi / 180);
  const double north = 10 * std::cos(135 * kPi / 180);
  for (const char* shot :
       {"SS,OPA,FPX,AR90.0000,ZE90.0000,SD10.000,--", "SS,OPA,FPX,AL270.0000,ZE90.0000,SD10.000,--",
        "SS,OPA,FPX,DR270.0000,ZE90.0000,SD10.000,--", "SS,OPA,FPX,DL90.0000,ZE90.0000,SD10.000,--",
        "SS,OPA,FPX,BRS45.0000E,ZE90.0000,SD10.000,--",
        "SS,OPA,FPX,AZ135.0000,VA0.0000,SD10.000,--", "SS,OPA,FPX,AZ135.0000,CE0.000,SD10.000,--",
        "MO,AD1\nSS,OPA,FPX,AZ315.0000,ZE90.0000,SD10.000,--",
        "MO,AU1\nSS,OPA,FPX,AZ150.0000,ZE100.0000,SD10.000,--"}) {
    SCOPED_TRACE(shot);
    const ReadResult r = ReadRw5(head + shot + "\n", {});
    ASSERT_EQ(r.points.size(), 4u);
    EXPECT_NEAR(r.points[3].e, east, 5e-5);
    EXPECT_NEAR(r.points[3].n, north, 5e-5);
    EXPECT_NEAR(r.points[3].h.value_or(99), 0, 5e-5);
  }
}

TEST(Rw5Reader, DetectsItsOwnAndNotNikon) {
  EXPECT_GE(DetectRw5(ReadFixture("rw5/example3.rw5")), 80);
  EXPECT_GE(DetectRw5(ReadFixture("rw5/traps.rw5")), 80);
  EXPECT_EQ(DetectRw5(ReadFixture("nikon/traps.raw")), 0);
  for (const char* fixture : {"rw5/example3.rw5", "rw5/traps.rw5"}) {
    const Format* format = DetectFormat(ReadFixture(fixture));
    ASSERT_NE(format, nullptr) << fixture;
    EXPECT_EQ(format->name, "rw5") << fixture;
  }
}

}  // namespace
}  // namespace survey
