#include <gtest/gtest.h>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

using K = PointKind;
using W = WarningKind;

// X is North and Y East, found by type; a Z-only record makes no point and never
// borrows the previous plan position.
TEST(ZeissReader, R5) {
  const ReadResult r = ReadZeiss(ReadFixture("zeiss/r5.r5"), {});
  const Expected want[] = {
      {"1100", "NTR", K::Coordinate, 71.204, 34.518, 10.877, 2},
      {"1102", "", K::Coordinate, -5, 12, std::nullopt, 4},
  };
  ExpectPoints(r.points, want);
  const std::vector<std::pair<W, long>> warnings = {{W::UnsupportedRecord, 3}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);
}

// REC500: fixed columns, a station marker, and `END` ending the data.
TEST(ZeissReader, Rec500AndR4) {
  const ReadResult r = ReadZeiss(ReadFixture("zeiss/rec500.rec"), {});
  const Expected want[] = {
      {"512", "0861", K::Coordinate, -85.117, 63.402, 148.930, 1},
      {"1", "", K::Station, 0, 0, 0, 2},
  };
  ExpectPoints(r.points, want);
  const std::vector<std::pair<W, long>> warnings = {{W::UnsupportedRecord, 3}};
  EXPECT_EQ(KindsAndLines(r.warnings), warnings);

  const ReadResult r4 = ReadZeiss("For R4|KR PT 0042|Y    5.000 m   |X    6.000 m   |\r\n", {});
  const Expected want4[] = {{"0042", "PT", K::Coordinate, 5, 6, std::nullopt, 1}};
  ExpectPoints(r4.points, want4);
}

TEST(ZeissReader, Detects) {
  // The second REC500 file has more orientation, polar and input lines than
  // coordinates: every line counted is enough, with X and Y on one of them.
  for (const char* fixture :
       {"zeiss/r5.r5", "zeiss/rec500.rec", "zeiss/rec500_orientation_lines.rec"}) {
    const Format* format = DetectFormat(ReadFixture(fixture));
    ASSERT_NE(format, nullptr) << fixture;
    EXPECT_EQ(format->name, "zeiss") << fixture;
  }
  EXPECT_EQ(DetectZeiss(ReadFixture("m5/polar.m5")), 0);
  // Counted lines without coordinates, or one line without its counter, are not enough.
  EXPECT_EQ(DetectZeiss("   0001 OR.COOR            1\r\n   0002 POLAR              1\r\n"), 0);
  EXPECT_EQ(DetectZeiss("   0001 OR.COOR            1\r\n"
                        "   0002                   1S        X     2000.000 Y     1000.000\r\n"
                        "0003 POLAR              1\r\n   0004 INPUT              1\r\n"),
            0);
  const ReadResult r = ReadZeiss(ReadFixture("zeiss/rec500_orientation_lines.rec"), {});
  const Expected want[] = {{"1", "", K::Station, 1000, 2000, 50, 2},
                           {"12", "", K::Coordinate, 1005, 2010, 50.5, 6}};
  ExpectPoints(r.points, want);
}

}  // namespace
}  // namespace survey
