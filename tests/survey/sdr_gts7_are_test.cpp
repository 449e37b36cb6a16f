// The SDR, GTS-7 and ARE readers against hand-built fixtures: Example 1 in each, and the
// traps of each format (SDR's coordinate order and elevation angles, GTS-7's DMS text and
// feet, ARE's 2-D points).
#include <gtest/gtest.h>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

TEST(SdrReader, ExampleOneWithBacksightFromCoordinates) {
  // A ruler line first: record type 12 is skipped.
  survey::ReadResult read = survey::ReadSdr(ReadFixture("sdr/example1.sdr"), {});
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

TEST(Gts7Reader, ExampleOne) {
  survey::ReadResult read = survey::ReadGts7(ReadFixture("gts7/example1.gt7"), {});
  ExpectPoints(read.points,
               {{"S1", "", PointKind::Station, 1000, 2000, 50, 2},
                {"B1", "", PointKind::Coordinate, 1100, 2100, 50, 4},
                {"P1", "TREE", PointKind::Observation, 1087.0275, 1912.9725, 59.4362, 6}});
  EXPECT_TRUE(read.warnings.empty());
}

TEST(Gts7Reader, FeetDmsRecordedAzimuth) {
  // Example 2 (the backsight has no coordinates: its recorded azimuth orients), an HD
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
      {"gsi/example1.gsi", "gsi"},
      {"sdr/example1.sdr", "sdr"},
      {"sdr/ne_degrees.sdr", "sdr"},
      {"sdr/sdr2x.sdr", "sdr"},
      {"gts7/example1.gt7", "gts7"},
      {"gts7/feet_dms.gt7", "gts7"},
      {"gts7/list.gt7", "gts7"},
      {"are/mixed.are", "are"},
      {"gtsstream/example1.gts", "gtsstream"},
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
