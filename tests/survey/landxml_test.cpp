#include <gtest/gtest.h>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

using K = PointKind;
using W = WarningKind;

// Grads, northing first as the schema says; the setup found by pntRef; a shot with
// the instrument's coordinates takes them, one without is reduced, one without distance
// makes no point. Texts come out as GBK bytes; a character GBK lacks becomes '?'.
TEST(LandXmlReader, ExampleOneNorthingFirst) {
  const ReadResult r = ReadLandXml(ReadFixture("landxml/example1.xml"), {});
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
  for (const char* fixture : {"landxml/example1.xml", "landxml/swapped.xml"}) {
    const Format* format = DetectFormat(ReadFixture(fixture));
    ASSERT_NE(format, nullptr) << fixture;
    EXPECT_EQ(format->name, "landxml") << fixture;
  }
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
