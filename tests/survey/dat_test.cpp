// The Chinese CAD point list: E before N, an empty code keeps its comma, names in GBK,
// no unit declared; and its writer read back through the reader.
#include <gtest/gtest.h>

#include "point_table.h"
#include "survey/format.h"
#include "survey/readers/readers.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

TEST(DatTest, ReadsTheFixture) {
  const std::string input = ReadFixture("dat/points.dat");
  const ReadResult got = ReadDat(input, {});
  EXPECT_EQ(got.unit, LinearUnit::Unknown);  // nothing is assumed, nothing converted
  ASSERT_EQ(got.points.size(), 5u);
  const Point& k12 = got.points[0];
  EXPECT_EQ(k12.name, "K12");
  EXPECT_EQ(k12.code, "");
  EXPECT_EQ(k12.e, 365760.368);  // column 3 is East (their "Y")
  EXPECT_EQ(k12.n, 2936912.007);
  EXPECT_EQ(k12.h, 1118.852);
  EXPECT_EQ(k12.kind, PointKind::Coordinate);
  EXPECT_EQ(k12.line, 1);
  const Point& gbk = got.points[2];
  EXPECT_EQ(gbk.name,
            "\xb5\xe3\xc3\xfb"
            "1");  // GBK bytes, blanks around trimmed
  EXPECT_EQ(gbk.code, "\xb7\xbf\xbd\xc7");
  EXPECT_FALSE(gbk.h);  // empty H field: 2-D
  EXPECT_EQ(gbk.line, 4);
  EXPECT_FALSE(got.points[3].h);  // four fields: 2-D
  EXPECT_EQ(got.points[3].line, 5);
  EXPECT_EQ(got.points[4].e, -12.5);
  EXPECT_EQ(got.points[4].n, 3);
  EXPECT_EQ(got.points[4].h, -0.001);
  ASSERT_EQ(got.warnings.size(), 2u);
  EXPECT_EQ(got.warnings[0].kind, WarningKind::DamagedRecord);
  EXPECT_EQ(got.warnings[0].line, 6);
  EXPECT_EQ(got.warnings[1].line, 7);
}

TEST(DatTest, DetectionTellsTheGts7ListApart) {
  EXPECT_EQ(DetectFormat(ReadFixture("dat/points.dat"))->name, "dat");
  // name,E,N,H,code: GTS-7's list, not ours.
  EXPECT_LT(DetectDat("P12,512.345,4321.006,-1.200,K3\r\nP13,512.4,4321.1,1.0,K3\r\n"),
            kDetectThreshold);
  // All numeric: the two cannot be told apart and dat, the common one, is taken.
  EXPECT_GE(DetectDat("1,2,512.345,4321.006,1.2\r\n2,2,512.4,4321.1,1.0\r\n"), kDetectThreshold);
  EXPECT_EQ(DetectDat("just some text\r\nmore\r\n"), 0);
  EXPECT_EQ(DetectDat(""), 0);
}

TEST(DatTest, WritesAndReadsBack) {
  const Point points[] = {
      {"P12", "K3", 512.345, 4321.006, -1.2, 10, PointKind::Coordinate},
      {"P13", "", 512.4, 4321.1, -1.15, 11, PointKind::Observation},
      {"\xb5\xe3", "\xb7\xbf", 365760.3684, 2936912.0075, std::nullopt, 12, PointKind::Station},
  };
  const WriteResult written = WriteDat(points, {});
  ASSERT_TRUE(written.misfits.empty());
  EXPECT_EQ(written.bytes,
            "P12,K3,512.345,4321.006,-1.200\r\n"
            "P13,,512.400,4321.100,-1.150\r\n"
            "\xb5\xe3,\xb7\xbf,365760.368,2936912.008,\r\n");
  const ReadResult back = ReadDat(written.bytes, {});
  ASSERT_EQ(back.points.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.points[i].name, points[i].name);
    EXPECT_EQ(back.points[i].code, points[i].code);
    EXPECT_NEAR(back.points[i].e, points[i].e, 0.0005 + 1e-6);
    EXPECT_NEAR(back.points[i].n, points[i].n, 0.0005 + 1e-6);
    EXPECT_EQ(back.points[i].h.has_value(), points[i].h.has_value());
  }
  EXPECT_TRUE(back.warnings.empty());
}

TEST(DatTest, PointsThatWouldBreakTheRowDoNotFit) {
  const Point points[] = {
      {"", "", 0, 0, 0, 1, PointKind::Coordinate},
      {"A,B", "", 0, 0, 0, 2, PointKind::Coordinate},
      {"C", "x\ny", 0, 0, 0, 3, PointKind::Coordinate},
      {" D", "", 0, 0, 0, 4, PointKind::Coordinate},
      {"E", "", 0, 0, 0, 5, PointKind::Coordinate},
  };
  const WriteResult written = WriteDat(points, {});
  EXPECT_TRUE(written.bytes.empty());
  ASSERT_EQ(written.misfits.size(), 4u);
  EXPECT_EQ(written.misfits[0].reason, MisfitReason::NameEmpty);
  EXPECT_EQ(written.misfits[1].reason, MisfitReason::NameCharacters);
  EXPECT_EQ(written.misfits[2].reason, MisfitReason::CodeCharacters);
  EXPECT_EQ(written.misfits[3].line, 4);
}

}  // namespace
}  // namespace survey
