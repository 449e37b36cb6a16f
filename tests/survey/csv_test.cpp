// TEVRA's points CSV: quoting of any byte, kinds kept, the record's line, and damaged
// rows reported on the line where they start.
#include <gtest/gtest.h>

#include "point_table.h"
#include "survey/format.h"
#include "survey/readers/readers.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

TEST(CsvTest, ReadsTheFixture) {
  const ReadResult got = ReadCsv(ReadFixture("csv/points.csv"), {});
  ASSERT_EQ(got.points.size(), 4u);
  EXPECT_EQ(got.points[0].kind, PointKind::Station);
  EXPECT_EQ(got.points[0].code, "");
  EXPECT_EQ(got.points[0].line, 2);  // the row's own line; the `line` column is ignored
  EXPECT_EQ(got.points[1].name, "P,1");
  EXPECT_EQ(got.points[1].code, "a \"b\"");
  EXPECT_EQ(got.points[1].kind, PointKind::Observation);
  EXPECT_EQ(got.points[1].h, 59.4362);
  EXPECT_EQ(got.points[2].name, "two\r\nlines");
  EXPECT_EQ(got.points[2].code, "\xb7\xbf");
  EXPECT_FALSE(got.points[2].h);
  EXPECT_EQ(got.points[2].line, 4);
  EXPECT_EQ(got.points[3].name, "P5");
  EXPECT_EQ(got.points[3].line, 8);  // the quoted line end counted
  ASSERT_EQ(got.warnings.size(), 2u);
  EXPECT_EQ(got.warnings[0].line, 6);  // kind XX
  EXPECT_EQ(got.warnings[1].line, 7);  // too few fields
}

TEST(CsvTest, DamagedQuotingIsReportedAndEndsNothingElse) {
  const ReadResult got = ReadCsv(
      "name,code,kind,E,N,H,line\r\n\"A\"x,,PT,1,2,3,2\r\nB,,PT,1,2,3,3\r\n\"C,,PT,1,2,3,4\r\n",
      {});
  ASSERT_EQ(got.points.size(), 1u);
  EXPECT_EQ(got.points[0].name, "B");
  ASSERT_EQ(got.warnings.size(), 2u);
  EXPECT_EQ(got.warnings[0].line, 2);
  EXPECT_EQ(got.warnings[1].line, 4);  // an unclosed quote runs to the end: one warning
}

TEST(CsvTest, WritesExactlyAndReadsBack) {
  const Point points[] = {
      {"S1", "", 1000, 2000, 50, 3, PointKind::Station},
      {"P,1", "a \"b\"", 1087.02754, 1912.97246, 59.43615, 9, PointKind::Observation},
      {"two\nlines", "\xb7\xbf", -0.00004, 2.5, std::nullopt, 12, PointKind::Coordinate},
  };
  const WriteResult written = WriteCsv(points, {});
  EXPECT_TRUE(written.misfits.empty());
  EXPECT_EQ(written.bytes,
            "name,code,kind,E,N,H,line\r\n"
            "S1,,ST,1000.0000,2000.0000,50.0000,3\r\n"
            "\"P,1\",\"a \"\"b\"\"\",PO,1087.0275,1912.9725,59.4362,9\r\n"
            "\"two\nlines\",\xb7\xbf,PT,0.0000,2.5000,,12\r\n");
  EXPECT_EQ(DetectFormat(written.bytes)->name, "csv");
  const ReadResult back = ReadCsv(written.bytes, {});
  ASSERT_EQ(back.points.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.points[i].name, points[i].name);
    EXPECT_EQ(back.points[i].code, points[i].code);
    EXPECT_EQ(back.points[i].kind, points[i].kind);
    EXPECT_NEAR(back.points[i].e, points[i].e, 0.00005);
  }
  EXPECT_TRUE(back.warnings.empty());
}

}  // namespace
}  // namespace survey
