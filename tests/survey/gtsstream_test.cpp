// The block stream reader: one block with its correct trailer, and a stream cut
// inside a number across two blocks, with a bad checksum, a counter gap, a `d` flag
// shot, a recorded horizontal distance off by 23 mm, an angle-only and a damaged shot.
#include <gtest/gtest.h>

#include <algorithm>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

// Worked by hand: the station is unknown (at the origin) and unoriented, so α = Hz =
// 110 gon; d = 123.456·sin 95 gon = 123.0754, E = d·sin α = 121.5602, N = d·cos α =
// -19.2532, H = 1.55 + 123.456·cos 95 gon - 1.8 = 9.4362.
TEST(GtsStreamReader, OneBlock) {
  survey::ReadResult read = survey::ReadGtsStream(ReadFixture("gtsstream/one_block.gts"), {});
  ExpectPoints(read.points,
               {{"S1", "", PointKind::Station, 0, 0, 0, 1},
                {"P1", "TREE", PointKind::Observation, 121.5602, -19.2532, 9.4362, 1}});
  EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::StationUnknown, 1}}));
  EXPECT_EQ(read.unit, survey::LinearUnit::Metre);
}

TEST(GtsStreamReader, BlocksJoinedBeforeParsing) {
  const std::vector<Expected> rows = {
      {"S1", "", PointKind::Station, 0, 0, 0, 1},
      {"P1", "TREE", PointKind::Observation, 121.5602, -19.2532, 9.4362, 1},
      {"P2", "", PointKind::Observation, -26.7250, -44.9057, 4.0639, 1},
      {"P3", "", PointKind::Observation, -26.7250, -44.9057, 4.0639, 2},
  };
  std::string stream = ReadFixture("gtsstream/blocks.gts");
  survey::ReadResult read = survey::ReadGtsStream(stream, {});
  ExpectPoints(read.points, rows);
  // The blocks are checked while joining, before any piece is read.
  EXPECT_EQ(KindsAndLines(read.warnings), (Said{{WarningKind::BlockCounterGap, 2},
                                                {WarningKind::ChecksumMismatch, 2},
                                                {WarningKind::StationUnknown, 1},
                                                {WarningKind::HorizontalDistanceOff, 2},
                                                {WarningKind::DamagedRecord, 2}}));

  // The same stream already joined, on one line: nothing to check, the same points.
  std::string joined;
  for (std::size_t at = 0; at < stream.size();) {
    std::size_t stx = stream.find('\x02', at);
    if (stx == std::string::npos) break;
    std::size_t etx = stream.find('\x03', stx);
    joined += stream.substr(stx + 1, etx - stx - 5);
    at = etx + 1;
  }
  read = survey::ReadGtsStream(joined, {});
  std::vector<Expected> oneLine = rows;
  for (auto& row : oneLine) row.line = 1;
  ExpectPoints(read.points, oneLine);
  EXPECT_EQ(read.warnings.size(), 3u);
}

TEST(GtsStreamReader, TruncatedStreamsEndQuietly) {
  std::string stream = ReadFixture("gtsstream/blocks.gts");
  for (std::size_t cut = 0; cut < stream.size(); cut += 7) {
    survey::ReadResult read = survey::ReadGtsStream(std::string_view(stream).substr(0, cut), {});
    EXPECT_LE(read.points.size(), 4u);
  }
}

}  // namespace
}  // namespace survey
