// The SDR, GTS-7 and ARE readers against hand-built fixtures: Example 1 in each, and the
// traps of each format (SDR's coordinate order and elevation angles, GTS-7's DMS text and
// feet, ARE's 2-D points).
#include <gtest/gtest.h>

#include "expect_points.h"
#include "survey/readers/readers.h"

namespace {

using survey::PointKind;
using survey::WarningKind;
using survey_test::ExpectRows;
using survey_test::Fixture;
using survey_test::KindsAndLines;
using survey_test::Said;

TEST(SdrReader, ExampleOneWithBacksightFromCoordinates) {
  // A ruler line first: record type 12 is skipped.
  survey::ReadResult read = survey::ReadSdr(Fixture("sdr/example1.sdr"), {});
  ExpectRows(read.points,
             {{PointKind::Coordinate, "B1", "", 1100, 2100, 50, 3},
              {PointKind::Station, "S1", "", 1000, 2000, 50, 4},
              {PointKind::Observation, "P1", "TREE", 1087.0275, 1912.9725, 59.4362, 7}});
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_EQ(read.unit, survey::LinearUnit::Metre);
}

TEST(SdrReader, NorthFirstDegreesElevationAndTextNames) {
  // N,E order; elevation angles; a TP record as backsight; a zero-padded name kept as
  // text; CP1251 bytes in a note and a code; STX and ETX lines around the download.
  survey::ReadResult read = survey::ReadSdr(Fixture("sdr/ne_degrees.sdr"), {});
  ExpectRows(read.points, {{PointKind::Coordinate, "00000031", "", 5000, 3100, 100, 5},
                           {PointKind::Station, "ST1", "", 5000, 3000, 100, 6},
                           {PointKind::Observation, "WALL3", "K\xe9", 5086.6025, 3000, 150, 10}});
  EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::UnsupportedRecord, 9}}));
}

TEST(SdrReader, Sdr2xWithoutHeader) {
  survey::ReadResult read = survey::ReadSdr(Fixture("sdr/sdr2x.sdr"), {});
  // The station without coordinates takes the latest point of its name; the angle-only
  // shot makes nothing.
  ExpectRows(read.points, {{PointKind::Coordinate, "A1", "PEG", 1000, 2000, 10, 1},
                           {PointKind::Station, "A1", "", 1000, 2000, 10, 2}});
  EXPECT_EQ(KindsAndLines(read.warnings),
            (Said{{WarningKind::DefaultSettings, 0}, {WarningKind::DamagedRecord, 4}}));
}

TEST(Gts7Reader, ExampleOne) {
  survey::ReadResult read = survey::ReadGts7(Fixture("gts7/example1.gt7"), {});
  ExpectRows(read.points,
             {{PointKind::Station, "S1", "", 1000, 2000, 50, 2},
              {PointKind::Coordinate, "B1", "", 1100, 2100, 50, 4},
              {PointKind::Observation, "P1", "TREE", 1087.0275, 1912.9725, 59.4362, 6}});
  EXPECT_TRUE(read.warnings.empty());
}

TEST(Gts7Reader, FeetDmsRecordedAzimuth) {
  // Example 2 (the backsight has no coordinates: its recorded azimuth orients), an HD
  // shot, an angle-only backsight, DMS minutes of 61 and a damaged distance.
  survey::ReadResult read = survey::ReadGts7(Fixture("gts7/feet_dms.gt7"), {});
  ExpectRows(read.points,
             {{PointKind::Station, "ST2", "CTRL", 5000, 3000, 100, 4},
              {PointKind::Observation, "P2", "KERB", 5207.0518, 3139.7458, 109.0329, 9},
              {PointKind::Observation, "P3", "", 5007.1325, 3007.0091, 106, 13}});
  EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::ScaleFactor, 3},
                                                {WarningKind::UnsupportedRecord, 11},
                                                {WarningKind::NotDmsAngle, 16},
                                                {WarningKind::DamagedRecord, 18}}));
  EXPECT_EQ(read.unit, survey::LinearUnit::Foot);
}

TEST(Gts7Reader, CoordinateList) {
  survey::ReadResult read = survey::ReadGts7(Fixture("gts7/list.gt7"), {});
  ExpectRows(read.points, {{PointKind::Coordinate, "P12", "K3", 512.345, 4321.006, -1.2, 1},
                           {PointKind::Coordinate, "P13", "", 512.4, 4321.1, std::nullopt, 2},
                           {PointKind::Coordinate, "\xb5\xe3 1", "A,B", 1, 2, 3, 3},
                           {PointKind::Coordinate, "Q1", "", 2936912.007, 512345.678, 10, 5},
                           {PointKind::Coordinate, "Q2", "", 2936913.007, 512346.678, 10, 6}});
  EXPECT_EQ(KindsAndLines(read.warnings),
            (Said{{WarningKind::DamagedRecord, 4}, {WarningKind::ColumnsMaySwapped, 5}}));
}

TEST(AreReader, TwoDimensionalAndMeasuredPoints) {
  survey::ReadResult read = survey::ReadAre(Fixture("are/mixed.are"), {});
  ExpectRows(read.points, {{PointKind::Station, "S1", "", 1000, 2000, 50, 2},
                           {PointKind::Coordinate, "F1", "", 102.44, 89.135, std::nullopt, 10},
                           {PointKind::Observation, "P1", "TREE", 1087.028, 1912.973, 59.436, 14}});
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
    const survey::Format* format = survey::DetectFormat(Fixture(c.fixture));
    ASSERT_NE(format, nullptr) << c.fixture;
    EXPECT_EQ(format->name, c.format) << c.fixture;
  }
}

}  // namespace
