#include <gtest/gtest.h>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

using K = PointKind;
using W = WarningKind;

// Grads, northing first as the schema says; orientationAzimuth 40 gon, so the shot
// worked by hand: α = 110 + 40 = 150 gon, d = 123.456·sin 95 gon = 123.0754,
// E = 1000 + d·sin α = 1087.0275, N = 2000 + d·cos α = 1912.9725,
// H = 50 + 1.55 + 123.456·cos 95 gon - 1.8 = 59.4362; the setup found by pntRef; a shot with
// the instrument's coordinates takes them, one without is reduced, one without distance
// makes no point. Texts come out as GBK bytes; a character GBK lacks becomes '?'.
TEST(LandXmlReader, NorthingFirstSetupByPntRef) {
  const ReadResult r = ReadLandXml(ReadFixture("landxml/northing_first.xml"), {});
  const Expected want[] = {
      {"S1", "STN", K::Coordinate, 1000, 2000, 50, 7},
      {"\xb5\xe3"
       "1",
       "\xb5\xc0\xc2\xb7", K::Coordinate, 1100, 2100, std::nullopt, 8},
      {"P?", "", K::Coordinate, 2, 1, 3, 9},
      {"S1", "", K::Station, 1000, 2000, 50, 12},
      {"P1", "FENCE", K::Observation, 1087.0275, 1912.9725, 59.4362, 16},
      {"P2", "", K::Observation, 1087.0275, 1912.9725, 59.4362, 19},
  };
  ExpectPoints(r.points, want);
  EXPECT_EQ(r.unit, LinearUnit::Metre);
  const std::vector<std::pair<W, long>> warnings = {{W::NotGbk, 0}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);
}

// Easting first and a namespace prefix: only the swapped order reproduces the shot, so
// the whole file is read swapped, with one warning.
TEST(LandXmlReader, EastingFirstIsFoundByTheShot) {
  const ReadResult r = ReadLandXml(ReadFixture("landxml/swapped.xml"), {});
  ASSERT_EQ(r.points.size(), 6u);
  EXPECT_NEAR(r.points[0].e, 1000, 1e-9);
  EXPECT_NEAR(r.points[0].n, 2000, 1e-9);
  EXPECT_NEAR(r.points[4].e, 1087.0275, 1e-9);
  EXPECT_NEAR(r.points[5].e, 1087.0275, 5e-5);
  EXPECT_NEAR(r.points[5].n, 1912.9725, 5e-5);
  const std::vector<std::pair<W, long>> warnings = {{W::NotGbk, 0}, {W::SwappedAxes, 0}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);
  for (const char* fixture : {"landxml/northing_first.xml", "landxml/swapped.xml"}) {
    const Format* format = DetectFormat(ReadFixture(fixture));
    ASSERT_NE(format, nullptr) << fixture;
    EXPECT_EQ(format->name, "landxml") << fixture;
  }
}

// Every setup listed before the observation groups, as many writers do: each shot is
// reduced from the setup its group's setupID (or its own) names. Worked by hand: every
// setup has orientationAzimuth 0 and i = t, level sights of 10 m, so a shot at
// horizAngle 100 gon from S1 (E 1000, N 2000) lands 10 m east at E 1010, N 2000, H 50;
// S2's at 0 gon 10 m north of E 1100, N 2100; S1's at 200 gon 10 m south. S3 has no
// coordinates: it sits at the origin, warned once although its groups come back. A
// setupID that names no setup is a damaged record; its shot keeps the instrument's
// coordinates.
TEST(LandXmlReader, ShotsGoToTheSetupTheirSetupIdNames) {
  const ReadResult r = ReadLandXml(ReadFixture("landxml/setups_listed_first.xml"), {});
  const Expected want[] = {
      {"S1", "", K::Station, 1000, 2000, 50, 7},
      {"S2", "", K::Station, 1100, 2100, 50, 10},
      {"S3", "", K::Station, 0, 0, 0, 13},
      {"P1", "", K::Observation, 1010, 2000, 50, 15},
      {"P2", "", K::Observation, 1100, 2110, 50, 20},
      {"P3", "", K::Observation, 10, 0, 0, 25},
      {"P4", "", K::Observation, 1000, 1990, 50, 30},
      {"P5", "", K::Observation, 0, 10, 0, 35},
      {"P6", "", K::Observation, 4000, 3000, 5, 40},
  };
  ExpectPoints(r.points, want);
  const std::vector<std::pair<W, long>> warnings = {{W::StationUnknown, 13},
                                                    {W::DamagedRecord, 40}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);
}

// Written easting first with the setups listed first: only S1's own shot tells the
// order (its target E 1010, N 2000 is 10 m east of S1 read easting first, and no read
// of the file puts it 10 m from S2), so the file is read swapped.
TEST(LandXmlReader, EastingFirstIsFoundOnTheShotsOwnSetup) {
  const ReadResult r = ReadLandXml(ReadFixture("landxml/easting_first_setups_first.xml"), {});
  const Expected want[] = {
      {"S1", "", K::Station, 1000, 2000, 50, 7},
      {"S2", "", K::Station, 1100, 2100, 50, 10},
      {"P1", "", K::Observation, 1010, 2000, 50, 14},
      {"P2", "", K::Observation, 1100, 2110, 50, 19},
  };
  ExpectPoints(r.points, want);
  const std::vector<std::pair<W, long>> warnings = {{W::SwappedAxes, 0}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);
}

// A Ctrl-Z ends the data, as in every other format: the point after it is not read,
// and the document cut short there is one damaged-record warning.
TEST(LandXmlReader, CtrlZEndsTheData) {
  const ReadResult r = ReadLandXml(ReadFixture("landxml/ctrl_z.xml"), {});
  ExpectPoints(r.points, {{"A", "", K::Coordinate, 1000, 2000, 50, 4}});
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0].kind, W::DamagedRecord);
  EXPECT_LE(r.warnings[0].line, 5);
}

}  // namespace
}  // namespace survey
