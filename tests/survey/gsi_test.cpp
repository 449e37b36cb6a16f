// The GSI reader against hand-worked blocks: a station line and one shot, and a file holding
// the format's traps (mixed GSI-8/GSI-16, a unit per word, dashes, point id 0,
// zero-distance and angle-only shots, the instrument's own coordinates).
#include <gtest/gtest.h>

#include <algorithm>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

// Worked by hand: Hz 150 gon is an azimuth already; d = 123.456·sin 95 gon = 123.0754,
// E = 1000 + d·sin 150 gon = 1087.0275, N = 2000 + d·cos 150 gon = 1912.9725,
// H = 50 + 1.55 + 123.456·cos 95 gon - 1.8 = 59.4362.
TEST(GsiReader, ReducesFromTheStationLine) {
  survey::ReadResult read = survey::ReadGsi(ReadFixture("gsi/station_and_one_shot.gsi"), {});
  ExpectPoints(read.points, {{"S1", "", PointKind::Station, 1000, 2000, 50, 1},
                             {"P1", "", PointKind::Observation, 1087.0275, 1912.9725, 59.4362, 2}});
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_EQ(read.unit, survey::LinearUnit::Metre);
}

TEST(GsiReader, TrapsFile) {
  const std::vector<Expected> rows = {
      {"S1", "", PointKind::Station, 1000, 2000, 50, 1},
      {"P1", "TREE", PointKind::Observation, 1087.0275, 1912.9725, 59.4362, 2},
      // DMS angles (unit 4) beside a 0.1 mm distance (unit 6) on a GSI-16 line.
      {"P2", "", PointKind::Observation, 1010, 2000, 50, 4},
      {"C10", "", PointKind::Coordinate, 500, 600, std::nullopt, 5},
      {"0", "", PointKind::Coordinate, 1, 2, 3, 6},
      {"ST17", "", PointKind::Station, 1519.659, 2465.244, 12.412, 10},
      {"850", "", PointKind::Observation, 1449.720, 2444.915, 14.931, 11},
      {"851", "", PointKind::Observation, 1449.800, 2444.915, 14.931, 15},
      // The same setup named on the shot line: no new station row.
      {"852", "", PointKind::Observation, 1449.7204, 2444.9153, 14.9313, 16},
      {"", "", PointKind::Station, 0, 0, 0, 17},
      {"853", "", PointKind::Observation, 10, 0, 1.5, 17},
  };
  const Said said = {{WarningKind::DamagedRecord, 12},
                     {WarningKind::UnknownUnit, 13},
                     {WarningKind::MixedUnits, 14},
                     {WarningKind::InstrumentMismatch, 15}};

  std::string text = ReadFixture("gsi/traps.gsi");
  survey::ReadResult read = survey::ReadGsi(text, {});
  ExpectPoints(read.points, rows);
  EXPECT_EQ(KindsAndLines(read.warnings), said);
  EXPECT_NEAR(read.warnings.back().a, 0.080, 0.0005);

  // Instruments also end lines with a lone CR.
  std::replace(text.begin(), text.end(), '\n', '\r');
  read = survey::ReadGsi(text, {});
  ExpectPoints(read.points, rows);
  EXPECT_EQ(KindsAndLines(read.warnings), said);
}

TEST(GsiReader, RecordedHorizontalDistanceIsChecked) {
  // s·sin ζ = 72.875·sin 97.8425 gon = 72.8332 (python3), 7.8 mm short of the recorded
  // 72.841.
  std::string text =
      "110498+0000ST17 84..40+01519659 85..40+02465244 86..40+00012412 88..10+00001350\n"
      "110500+00000850 21.322+28199190 22.322+09784250 31..00+00072875 32..10+00072841\n";
  survey::ReadResult read = survey::ReadGsi(text, {});
  ASSERT_EQ(read.points.size(), 2u);
  EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::HorizontalDistanceOff, 2}}));
}

TEST(GsiReader, FeetWordsStayFeet) {
  survey::ReadResult read = survey::ReadGsi("110001+000000A1 81..11+00012345 82..17+00123456\r\n",
                                            {});
  ASSERT_EQ(read.points.size(), 1u);
  EXPECT_DOUBLE_EQ(read.points[0].e, 12.345);
  EXPECT_DOUBLE_EQ(read.points[0].n, 12.3456);
  EXPECT_EQ(read.unit, survey::LinearUnit::Foot);
}

// The instrument's northing 0.010 off a shot due north of the station (Hz 0, zenith
// 100 gon, s 100.000): 10 mm in metres is a mismatch, 0.010 ft (3.0 mm) is not.
TEST(GsiReader, TheInstrumentCheckIsFiveMillimetresInFeetToo) {
  for (const char unit : {'0', '1'}) {
    SCOPED_TRACE(unit);
    std::string text =
        "110001+000000S1 84..1u+00000000 85..1u+00000000 86..1u+00000000\n"
        "110002+000000P1 21.102+00000000 22.102+10000000 31..0u+00100000 "
        "81..0u+00000000 82..0u+00100010 83..0u+00000000\n";
    std::replace(text.begin(), text.end(), 'u', unit);
    const survey::ReadResult read = survey::ReadGsi(text, {});
    ASSERT_EQ(read.points.size(), 2u);
    const Said expected = unit == '0' ? Said{{WarningKind::InstrumentMismatch, 2}} : Said{};
    EXPECT_EQ(KindsAndLines(read.warnings), expected);
  }
}

TEST(GsiReader, GarbageIsWarnedNotFatal) {
  survey::ReadResult read = survey::ReadGsi(
      "\xb5\xe3 \xff\n110001+000000A1 81..10+00001000 82..10+00002000\n\x1a junk", {});
  ASSERT_EQ(read.points.size(), 1u);
  EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::DamagedRecord, 1}}));
}

// Words that end right after their sign are cut short like any other: each line is a
// damaged record.
TEST(GsiReader, WordsWithoutDataCharacters) {
  survey::ReadResult read = survey::ReadGsi(ReadFixture("gsi/empty_words.gsi"), {});
  EXPECT_TRUE(read.points.empty());
  EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::DamagedRecord, 1},
                                                {WarningKind::DamagedRecord, 2},
                                                {WarningKind::DamagedRecord, 3}}));
}

// A data field is 8 characters on a GSI-8 line and 16 on a `*` line. A word cut short
// (an interrupted download) read as digits would be another number: 31..00+001 a slope
// of 1 mm, 21.102+150000 Hz 1.5 gon. Lengths of 10^10 or more are damaged too.
TEST(GsiReader, WordsOfAnyOtherLengthDamageTheirLine) {
  struct Case {
    const char* line;
    const char* word;  // the warning's text
  };
  const Case cases[] = {
      {"110002+000000P1 21.102+15000000 22.102+09500000 31..00+001", "31..00+001"},
      {"110002+000000P1 21.102+150000 22.102+09500000 31..00+00123456", "21.102+150000"},
      {"110002+000000P1 21.102+15000000 22.102+09500000 31..00+00123456 87..10+000018",
       "87..10+000018"},
      {"110002+000000P1 21.102+15000000 22.102+09500000 31..00+001234567", "31..00+001234567"},
      {"110002+0000P1 81..10+00001000 82..10+00002000", "110002+0000P1"},
      // A GSI-8 word on a GSI-16 line, and a GSI-16 word on a GSI-8 line.
      {"*110002+00000000000000C1 81..10+00001000 82..10+0000000000002000", "81..10+00001000"},
      {"110002+000000C1 81..10+0000000000001000 82..10+00002000", "81..10+0000000000001000"},
      // 10^13 mm is 10^10 m.
      {"*110002+00000000000000C1 81..10+0010000000000000 82..10+0000000000002000",
       "81..10+0010000000000000"},
  };
  const std::string station = "110001+000000S1 84..10+01000000 85..10+02000000 86..10+00050000\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const survey::ReadResult read = survey::ReadGsi(station + c.line + "\r\n", {});
    ASSERT_EQ(read.points.size(), 1u);  // the station alone
    EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::DamagedRecord, 2}}));
    EXPECT_EQ(read.warnings.at(0).text, c.word);
  }

  // Just below the limit: 9,999,999,999.999 m is still a coordinate.
  const survey::ReadResult read = survey::ReadGsi(
      "*110002+00000000000000C1 81..10+0009999999999999 82..10+0000000000002000\r\n", {});
  ExpectPoints(read.points,
               {{"C1", "", PointKind::Coordinate, 9999999999.999, 2, std::nullopt, 1}});
  EXPECT_TRUE(read.warnings.empty());
}

}  // namespace
}  // namespace survey
