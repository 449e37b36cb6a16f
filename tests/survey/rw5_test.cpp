#include <gtest/gtest.h>

#include <cmath>

#include "point_table.h"
#include "survey/angle.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

using K = PointKind;
using W = WarningKind;

// A face 1 / face 2 pair: both land on the same point. Worked with python3: from the
// origin, d = 35·sin 88°30', E = d·sin 47°18' = 25.7132, N = d·cos 47°18' = 23.7275,
// H = 35·cos 88°30' = 0.9162 (i = t).
TEST(Rw5Reader, BothFaces) {
  const ReadResult r = ReadRw5(ReadFixture("rw5/both_faces.rw5"), {});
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

// Each horizontal field against the azimuth worked by hand. The backsight B lies at
// atan2(50, 86.6025) = 30°00'00" from A, its circle reading BC is 10°59'59", so
// ω = 30° - 10°59'59" = 19°00'01": AR 115°59'59" and AL 244°00'01" both give 135°;
// deflections turn from the backsight's azimuth 30° (+ 180°); bearings of 30°12'34"
// (30.209444°) fall in the four quadrants; AD1 counts azimuths from south, AU1 in gon.
TEST(Rw5Reader, HorizontalFieldKinds) {
  const std::string head =
      "SP,PNA,N 0.0000,E 0.0000,EL0.0000\nSP,PNB,N 86.6025,E 50.0000,EL0.0000\n"
      "OC,OPA\nBK,OPA,BPB,BC10.5959\nLS,HI0.000,HR0.000\n";
  struct Case {
    const char* shot;
    double azimuth;  // degrees
  };
  const Case cases[] = {
      {"SS,OPA,FPX,AR115.5959,ZE90.0000,SD10.000,--", 135},
      {"SS,OPA,FPX,AL244.0001,ZE90.0000,SD10.000,--", 135},
      {"SS,OPA,FPX,DR285.0000,ZE90.0000,SD10.000,--", 135},  // 30 + 180 + 285
      {"SS,OPA,FPX,DL75.0000,ZE90.0000,SD10.000,--", 135},   // 30 + 180 - 75
      {"SS,OPA,FPX,BRN30.1234E,ZE90.0000,SD10.000,--", 30.209444},
      {"SS,OPA,FPX,BRS30.1234E,ZE90.0000,SD10.000,--", 180 - 30.209444},
      {"SS,OPA,FPX,BRS30.1234W,ZE90.0000,SD10.000,--", 180 + 30.209444},
      {"SS,OPA,FPX,BRN30.1234W,ZE90.0000,SD10.000,--", 360 - 30.209444},
      {"SS,OPA,FPX,AZ135.0000,VA0.0000,SD10.000,--", 135},
      {"SS,OPA,FPX,AZ135.0000,CE0.000,SD10.000,--", 135},
      {"MO,AD1\nSS,OPA,FPX,AZ315.0000,ZE90.0000,SD10.000,--", 135},
      {"MO,AU1\nSS,OPA,FPX,AZ150.0000,ZE100.0000,SD10.000,--", 135},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    const ReadResult r = ReadRw5(head + c.shot + "\n", {});
    ASSERT_EQ(r.points.size(), 4u);
    EXPECT_NEAR(r.points[3].e, 10 * std::sin(c.azimuth * kPi / 180), 5e-5);
    EXPECT_NEAR(r.points[3].n, 10 * std::cos(c.azimuth * kPi / 180), 5e-5);
    EXPECT_NEAR(r.points[3].h.value_or(99), 0, 5e-5);
  }
}

// A traverse whose stations read their backsight on both faces before turning to it
// again: the face-2 readings land a few mm off (8" at 130 m, 20" at 41 m), and the
// second orientation must still come from what is known of the backsight: A's from
// B's coordinate record, C's from D as shot from A, never from C's own readings.
// Worked with python3, angles in degrees, level sights, i = t:
//   at(P, az, d) = (P.e + d·sin az, P.n + d·cos az)
//   ωA = atan2(120, 50) - 10°59'59" = 56.380413; P1 = at(A, ωA + 100.5, 100),
//   D = at(A, ωA + 70, 60), C = at(A, ωA + 40, 80); ωC = atan2(D - C) - 344°30'51";
//   the face-2 shots at(A, ωA + 191°00'07" - 180, 130), at(C, ωC + 164°31'11" + 180,
//   41.0628), and P2 = at(C, ωC + 20, 50).
TEST(Rw5Reader, StationsOrientOnKnownCoordinatesNotTheirOwnShots) {
  const ReadResult r = ReadRw5(ReadFixture("rw5/own_backsight_shots.rw5"), {});
  const Expected want[] = {
      {"A", "", K::Coordinate, 1000, 2000, 50, 2},
      {"B", "", K::Coordinate, 1120, 2050, 50, 3},
      {"A", "", K::Station, 1000, 2000, 50, 4},
      {"B", "", K::Observation, 1120, 2050, 50, 7},
      {"B", "", K::Observation, 1120.0019, 2049.9953, 50, 8},
      {"P1", "", K::Observation, 1039.2652, 1908.0313, 50, 10},
      {"D", "", K::Observation, 1048.3058, 1964.4114, 50, 11},
      {"C", "", K::Observation, 1079.5045, 1991.1097, 50, 12},
      {"C", "", K::Station, 1079.5045, 1991.1097, 50, 13},
      {"D", "", K::Observation, 1048.3058, 1964.4114, 50, 15},
      {"D", "", K::Observation, 1048.3032, 1964.4144, 50, 16},
      {"P2", "", K::Observation, 1029.7001, 1986.6915, 50, 18},
  };
  ExpectPoints(r.points, want);
  // BC other than 0: read as a circle reading, said once.
  EXPECT_EQ(KindsAndLines(r.warnings), (Said{{W::UnverifiedLayout, 6}}));
}

TEST(Rw5Reader, DetectsItsOwnAndNotNikon) {
  EXPECT_GE(DetectRw5(ReadFixture("rw5/both_faces.rw5")), 80);
  EXPECT_GE(DetectRw5(ReadFixture("rw5/traps.rw5")), 80);
  EXPECT_EQ(DetectRw5(ReadFixture("nikon/traps.raw")), 0);
  for (const char* fixture : {"rw5/both_faces.rw5", "rw5/traps.rw5"}) {
    const Format* format = DetectFormat(ReadFixture(fixture));
    ASSERT_NE(format, nullptr) << fixture;
    EXPECT_EQ(format->name, "rw5") << fixture;
  }
}

}  // namespace
}  // namespace survey
