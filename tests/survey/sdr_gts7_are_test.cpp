// The SDR, GTS-7 and ARE readers against hand-built fixtures: one oriented shot in each, and the
// traps of each format (SDR's coordinate order and elevation angles, GTS-7's DMS text and
// feet, ARE's 2-D points).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

// Worked by hand, in gon: B1 lies 50 gon from S1 and is read at 10, so ω = 40;
// α = 110 + 40 = 150; d = 123.456·sin 95 = 123.0754; E = 1000 + d·sin 150 = 1087.0275,
// N = 2000 + d·cos 150 = 1912.9725, H = 50 + 1.55 + 123.456·cos 95 - 1.8 = 59.4362.
TEST(SdrReader, BacksightFromCoordinates) {
  // A ruler line first: record type 12 is skipped.
  survey::ReadResult read = survey::ReadSdr(ReadFixture("sdr/backsight_by_coordinates.sdr"), {});
  ExpectPoints(read.points,
               {{"B1", "", PointKind::Coordinate, 1100, 2100, 50, 3},
                {"S1", "", PointKind::Station, 1000, 2000, 50, 4},
                {"P1", "TREE", PointKind::Observation, 1087.0275, 1912.9725, 59.4362, 7}});
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_EQ(read.unit, survey::LinearUnit::Metre);
}

TEST(SdrReader, NorthFirstDegreesElevationAndTextNames) {
  // N,E order; elevation angles; a TP record as backsight; a zero-padded name kept as
  // text; CP1251 bytes in a note and a code; STX and ETX lines around the download.
  survey::ReadResult read = survey::ReadSdr(ReadFixture("sdr/ne_degrees.sdr"), {});
  ExpectPoints(read.points, {{"00000031", "", PointKind::Coordinate, 5000, 3100, 100, 5},
                             {"ST1", "", PointKind::Station, 5000, 3000, 100, 6},
                             {"WALL3", "K\xe9", PointKind::Observation, 5086.6025, 3000, 150, 10}});
  EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::UnsupportedRecord, 9}}));
}

TEST(SdrReader, Sdr2xWithoutHeader) {
  survey::ReadResult read = survey::ReadSdr(ReadFixture("sdr/sdr2x.sdr"), {});
  // The station without coordinates takes the latest point of its name; the angle-only
  // shot makes nothing.
  ExpectPoints(read.points, {{"A1", "PEG", PointKind::Coordinate, 1000, 2000, 10, 1},
                             {"A1", "", PointKind::Station, 1000, 2000, 10, 2}});
  EXPECT_EQ(KindsAndLines(read.warnings),
            (Said{{WarningKind::DefaultSettings, 0}, {WarningKind::DamagedRecord, 4}}));
}

// A traverse: the second station is a shot from the first, and orients on the first.
// S2 = S1 + 10 m east (Hz 90° from north); from S2, the backsight S1 lies due west
// (azimuth 270°), read 0, so Hz 90° is azimuth 0: P1 is 5 m north of S2.
TEST(SdrReader, AStationWithoutCoordinatesIsAnEarlierShot) {
  const survey::ReadResult read = survey::ReadSdr(
      "00NMSDR33 V04-04.02     01-Mar-25 10:00 111111\r\n"
      "08KIB1              2100.000        1000.000        50.000\r\n"
      "02KIS1              2000.000        1000.000        50.000          0.000\r\n"
      "07KIS1              B1                              0.0000\r\n"
      "09F1S1              S2              10.000          90.0000         90.0000\r\n"
      "02KIS2                                                              0.000\r\n"
      "07KIS2              S1                              0.0000\r\n"
      "09F1S2              P1              5.000           90.0000         90.0000\r\n",
      {});
  ExpectPoints(read.points, {{"B1", "", PointKind::Coordinate, 1000, 2100, 50, 2},
                             {"S1", "", PointKind::Station, 1000, 2000, 50, 3},
                             {"S2", "", PointKind::Observation, 1010, 2000, 50, 5},
                             {"S2", "", PointKind::Station, 1010, 2000, 50, 6},
                             {"P1", "", PointKind::Observation, 1010, 2005, 50, 8}});
  EXPECT_TRUE(read.warnings.empty());
}

// The same shot as SDR's above, worked the same way.
TEST(Gts7Reader, BacksightFromCoordinates) {
  survey::ReadResult read = survey::ReadGts7(ReadFixture("gts7/backsight_by_coordinates.gt7"), {});
  ExpectPoints(read.points,
               {{"S1", "", PointKind::Station, 1000, 2000, 50, 2},
                {"B1", "", PointKind::Coordinate, 1100, 2100, 50, 4},
                {"P1", "TREE", PointKind::Observation, 1087.0275, 1912.9725, 59.4362, 6}});
  EXPECT_TRUE(read.warnings.empty());
}

TEST(Gts7Reader, FeetDmsRecordedAzimuth) {
  // The backsight has no coordinates: its recorded azimuth orients. An HD
  // shot, an angle-only backsight, DMS minutes of 61 and a damaged distance.
  survey::ReadResult read = survey::ReadGts7(ReadFixture("gts7/feet_dms.gt7"), {});
  ExpectPoints(read.points,
               {{"ST2", "CTRL", PointKind::Station, 5000, 3000, 100, 4},
                {"P2", "KERB", PointKind::Observation, 5207.0518, 3139.7458, 109.0329, 9},
                {"P3", "", PointKind::Observation, 5007.1325, 3007.0091, 106, 13}});
  EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::ScaleFactor, 3},
                                                {WarningKind::UnsupportedRecord, 11},
                                                {WarningKind::NotDmsAngle, 16},
                                                {WarningKind::DamagedRecord, 18}}));
  EXPECT_EQ(read.unit, survey::LinearUnit::Foot);
}

TEST(Gts7Reader, CoordinateList) {
  survey::ReadResult read = survey::ReadGts7(ReadFixture("gts7/list.gt7"), {});
  ExpectPoints(read.points, {{"P12", "K3", PointKind::Coordinate, 512.345, 4321.006, -1.2, 1},
                             {"P13", "", PointKind::Coordinate, 512.4, 4321.1, std::nullopt, 2},
                             {"\xb5\xe3 1", "A,B", PointKind::Coordinate, 1, 2, 3, 3},
                             {"Q1", "", PointKind::Coordinate, 2936912.007, 512345.678, 10, 5},
                             {"Q2", "", PointKind::Coordinate, 2936913.007, 512346.678, 10, 6}});
  EXPECT_EQ(KindsAndLines(read.warnings),
            (Said{{WarningKind::DamagedRecord, 4}, {WarningKind::ColumnsMaySwapped, 5}}));
}

// A station without coordinates sits at the origin and stays a placeholder: S2's
// backsight to it takes the recorded azimuth 50 gon = 45°, so P1 (level, 10 m at Hz 0)
// is at 100 + 10·sin 45° = 107.0711 in E and N, wherever the origin is. (Oriented on
// the origin it would land at 100 - 7.0711 = 92.9289.) S1 set up again warns again.
TEST(Gts7Reader, AStationAtTheOriginNeverOrients) {
  const std::string input =
      "UNITS   M,G\n"
      "STN     S1,0.000,\n"
      "STN     S2,0.000,\n"
      "XYZ     100.000,100.000,0.000\n"
      "BKB     S1,50.0000,0.0000\n"
      "SS      P1,0.000,\n"
      "SD      0.0000,100.0000,10.000\n"
      "STN     S1,0.000,\n";
  for (const survey::Xyz origin : {survey::Xyz{0, 0, 0}, survey::Xyz{500, -300, 20}}) {
    SCOPED_TRACE(origin.e);
    survey::ReadOptions options;
    options.origin = origin;
    const survey::ReadResult read = survey::ReadGts7(input, options);
    ExpectPoints(read.points, {{"S1", "", PointKind::Station, origin.e, origin.n, origin.h, 2},
                               {"S2", "", PointKind::Station, 100, 100, 0, 3},
                               {"P1", "", PointKind::Observation, 107.0711, 107.0711, 0, 6},
                               {"S1", "", PointKind::Station, origin.e, origin.n, origin.h, 8}});
    EXPECT_EQ(KindsAndLines(read.warnings),
              (Said{{WarningKind::StationUnknown, 2}, {WarningKind::StationUnknown, 8}}));
  }
}

// The same in SDR33 (gon, E-N order): S1 without coordinates is no point to orient S2
// on, so S2 takes the recorded azimuth 50 gon and P1 lands at 107.0711, 107.0711.
TEST(SdrReader, AStationAtTheOriginNeverOrients) {
  // A record: its type, then 16-column fields.
  const auto record = [](const char* type, std::initializer_list<const char*> fields) {
    std::string line = type;
    for (const char* f : fields) line += (std::string(f) + std::string(16, ' ')).substr(0, 16);
    return line + "\r\n";
  };
  const std::string input = "00NMSDR33 V04-04.02     01-Mar-25 10:00 211121\r\n" +
                            record("02KI", {"S1", "", "", "", "0.000"}) +
                            record("02KI", {"S2", "100.000", "100.000", "0.000", "0.000"}) +
                            record("07KI", {"S2", "S1", "50.0000", "0.0000"}) +
                            record("09F1", {"S2", "P1", "10.000", "100.0000", "0.0000"}) +
                            record("02KI", {"S1", "", "", "", "0.000"});
  const survey::ReadResult read = survey::ReadSdr(input, {});
  ExpectPoints(read.points, {{"S1", "", PointKind::Station, 0, 0, 0, 2},
                             {"S2", "", PointKind::Station, 100, 100, 0, 3},
                             {"P1", "", PointKind::Observation, 107.0711, 107.0711, 0, 5},
                             {"S1", "", PointKind::Station, 0, 0, 0, 6}});
  EXPECT_EQ(KindsAndLines(read.warnings),
            (Said{{WarningKind::StationUnknown, 2}, {WarningKind::StationUnknown, 6}}));
}

// BKB with its two angles the other way round: from S1 (E 1000, N 2000) to B1
// (E 1120, N 2050) the coordinates give atan2(120, 50) = 67°22'48.5", which the third
// angle 67.2248 matches within 1', so 10.5959 is the circle reading:
// ω = 67.380135° - 10.999722° = 56.380413°, and the level 100 m shot at Hz 100° lands at
// python3 -c "from math import *; a=radians(degrees(atan2(120,50))-(10+59/60+59/3600)+100);
//             print(1000+100*sin(a), 2000+100*cos(a))"  ->  1040.0662 1908.3774
TEST(Gts7Reader, BacksightAnglesTheOtherWayRound) {
  const std::string input =
      "UNITS   M,D\n"
      "STN     S1,1.500,\n"
      "XYZ     1000.000,2000.000,50.000\n"
      "BKB     B1,10.5959,67.2248\n"
      "XYZ     1120.000,2050.000,50.000\n"
      "SS      P1,1.500,\n"
      "SD      100.0000,90.0000,100.000\n";
  const survey::ReadResult read = survey::ReadGts7(input, {});
  ExpectPoints(read.points, {{"S1", "", PointKind::Station, 1000, 2000, 50, 2},
                             {"B1", "", PointKind::Coordinate, 1120, 2050, 50, 4},
                             {"P1", "", PointKind::Observation, 1040.0662, 1908.3774, 50, 6}});
  EXPECT_TRUE(read.warnings.empty());
}

TEST(AreReader, TwoDimensionalAndMeasuredPoints) {
  survey::ReadResult read = survey::ReadAre(ReadFixture("are/mixed.are"), {});
  ExpectPoints(read.points,
               {{"S1", "", PointKind::Station, 1000, 2000, 50, 2},
                {"F1", "", PointKind::Coordinate, 102.44, 89.135, std::nullopt, 10},
                {"P1", "TREE", PointKind::Observation, 1087.028, 1912.973, 59.436, 14}});
  EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::DamagedRecord, 27},
                                                {WarningKind::DamagedRecord, 23},
                                                {WarningKind::DamagedRecord, 28}}));
  EXPECT_EQ(read.unit, survey::LinearUnit::Unknown);
}

TEST(Detectors, EachFixtureIsPlacedByItsOwnFormat) {
  const struct {
    const char* fixture;
    const char* format;
  } cases[] = {
      {"gsi/traps.gsi", "gsi"},
      {"gsi/station_and_one_shot.gsi", "gsi"},
      {"sdr/backsight_by_coordinates.sdr", "sdr"},
      {"sdr/ne_degrees.sdr", "sdr"},
      {"sdr/sdr2x.sdr", "sdr"},
      {"gts7/backsight_by_coordinates.gt7", "gts7"},
      {"gts7/feet_dms.gt7", "gts7"},
      {"gts7/list.gt7", "gts7"},
      {"are/mixed.are", "are"},
      {"gtsstream/one_block.gts", "gtsstream"},
      {"gtsstream/blocks.gts", "gtsstream"},
  };
  for (const auto& c : cases) {
    const survey::Format* format = survey::DetectFormat(ReadFixture(c.fixture));
    ASSERT_NE(format, nullptr) << c.fixture;
    EXPECT_EQ(format->name, c.format) << c.fixture;
  }
}

}  // namespace
}  // namespace survey
