#include <gtest/gtest.h>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

using K = PointKind;
using W = WarningKind;

// DMS text, elevation angles, feet, ENZ and a recorded backsight azimuth: `10.2900`
// split through a float would land 0.0484 ft away. Worked with python3, degrees:
// α = 45°30' + 10°29' = 55°59', d = 250·cos 2°18'; E = 5000 + d·sin α = 5207.0518,
// N = 3000 + d·cos α = 3139.7458, H = 100 + 5 + 250·sin 2°18' - 6 = 109.0329.
TEST(NikonReader, FeetDmsElevation) {
  const ReadResult r = ReadNikon(ReadFixture("nikon/feet_dms_elevation.raw"), {});
  const Expected want[] = {
      {"ST2", "", K::Coordinate, 5000, 3000, 100, 5},
      {"ST2", "", K::Station, 5000, 3000, 100, 6},
      {"P2", "WALL", K::Observation, 5207.0518, 3139.7458, 109.0329, 7},
  };
  ExpectPoints(r.points, want);
  EXPECT_EQ(r.unit, LinearUnit::Foot);
  EXPECT_TRUE(r.warnings.empty());
}

// Gon and zenith angles, NEZ, orientation from the backsight's coordinates; the
// backsight F1 taken right after the setup, a superseded `*` record, an angle-only shot,
// a shot without its time field, a code with a comma and a Latin-1 byte, a shot to a
// control point, a quick station, and Ctrl-Z ending the data.
TEST(NikonReader, TrapsInGon) {
  const ReadResult r = ReadNikon(ReadFixture("nikon/traps.raw"), {});
  const Expected want[] = {
      {"S1", "STN", K::Coordinate, 1000, 2000, 50, 6},
      {"B1", "", K::Coordinate, 1100, 2100, std::nullopt, 7},
      {"S1", "", K::Station, 1000, 2000, 50, 8},
      {"P1", "FENCE,OLD \xb1", K::Observation, 1087.0275, 1912.9725, 59.4362, 10},
      {"P3", "KERB", K::Observation, 1087.0275, 1912.9725, 59.4362, 13},
      {"B1", "CHK", K::Observation, 1100, 2100, 49.75, 14},
      {"Q1", "", K::Station, 0, 0, 0, 16},
      {"Q2", "", K::Observation, 0, 10, 0, 17},
  };
  ExpectPoints(r.points, want);
  EXPECT_EQ(r.unit, LinearUnit::Metre);
  const std::vector<std::pair<W, long>> warnings = {{W::DamagedRecord, 15},
                                                    {W::StationUnknown, 16},
                                                    {W::StationNotOriented, 16}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);
}

// Without `CO` settings: DMS text, zenith and NEZ, said once. NEZ means the first
// coordinate is the northing; the shot goes east of the station, not north.
TEST(NikonReader, DefaultsAreNamedOnce) {
  const ReadResult r = ReadNikon(
      "MP,A,,10.000,20.000,5.000,\nST,A,,,,1.500,0.0000,0.0000\nSS,B,1.500,10.000,90.0000,90.0000,"
      "X\n",
      {});
  const Expected want[] = {
      {"A", "", K::Coordinate, 20, 10, 5, 1},
      {"A", "", K::Station, 20, 10, 5, 2},
      {"B", "X", K::Observation, 30, 10, 5, 3},
  };
  ExpectPoints(r.points, want);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0].kind, W::DefaultSettings);
  EXPECT_EQ(r.warnings[0].line, 0);
}

// A station set up again after reading its backsight on face 2 (8" off, 5 mm at 130 m)
// is oriented on the backsight's coordinate record, not on that reading. Worked with
// python3, degrees: B is 120 E, 50 N of A; ω = atan2(120, 50) - 10°59'59" = 56.380413;
// P1: α = ω + 100°30', 100 m level: E 1000 + 100·sin α = 1039.2652,
// N 2000 + 100·cos α = 1908.0313; the face-2 shot at α_AB + 8": 1120.0019, 2049.9953.
TEST(NikonReader, AStationOrientsOnKnownCoordinatesNotItsOwnShot) {
  const std::string input =
      "CO,Dist Units: Metres\n"
      "CO,Angle Units: DDDMMSS\n"
      "CO,Zero VA: Zenith\n"
      "CO,Coord Order: ENZ\n"
      "MP,A,,1000.0000,2000.0000,50.0000,\n"
      "MP,B,,1120.0000,2050.0000,50.0000,\n"
      "ST,A,,B,,1.5000,,10.5959\n"
      "SS,B,1.5000,130.0000,191.0007,270.0000,10:00:00,\n"
      "ST,A,,B,,1.5000,,10.5959\n"
      "SS,P1,1.5000,100.0000,100.3000,90.0000,10:01:00,\n";
  const ReadResult r = ReadNikon(input, {});
  const Expected want[] = {
      {"A", "", K::Coordinate, 1000, 2000, 50, 5},
      {"B", "", K::Coordinate, 1120, 2050, 50, 6},
      {"A", "", K::Station, 1000, 2000, 50, 7},
      {"B", "", K::Observation, 1120.0019, 2049.9953, 50, 8},
      {"A", "", K::Station, 1000, 2000, 50, 9},
      {"P1", "", K::Observation, 1039.2652, 1908.0313, 50, 10},
  };
  ExpectPoints(r.points, want);
  EXPECT_TRUE(r.warnings.empty());
}

TEST(NikonReader, DetectsItsOwnAndNotRw5) {
  EXPECT_GE(DetectNikon(ReadFixture("nikon/feet_dms_elevation.raw")), 80);
  EXPECT_GE(DetectNikon(ReadFixture("nikon/traps.raw")), 80);
  EXPECT_EQ(DetectNikon(ReadFixture("rw5/traps.rw5")), 0);
  EXPECT_EQ(DetectNikon("name,code,E,N,H\r\n1,,1,2,3\r\n"), 0);
  for (const char* fixture : {"nikon/feet_dms_elevation.raw", "nikon/traps.raw"}) {
    const Format* format = DetectFormat(ReadFixture(fixture));
    ASSERT_NE(format, nullptr) << fixture;
    EXPECT_EQ(format->name, "nikon") << fixture;
  }
}

}  // namespace
}  // namespace survey
