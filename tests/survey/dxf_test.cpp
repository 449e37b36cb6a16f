// The DXF is read back with dxflib's own reader: what a CAD import sees.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <gtest/gtest.h>

#include <sstream>

#include "survey/writers/writers.h"

namespace survey {
namespace {

struct Drawn {
  std::vector<std::pair<DL_PointData, std::string>> points;  // with their layer
  std::vector<std::pair<std::string, std::string>> texts;    // text, layer
  std::vector<std::string> layers;
  std::string codePage;
};

class Collect : public DL_CreationAdapter {
 public:
  explicit Collect(Drawn& drawn) : drawn_(drawn) {}
  void addPoint(const DL_PointData& data) override {
    drawn_.points.emplace_back(data, getAttributes().getLayer());
  }
  void addText(const DL_TextData& data) override {
    drawn_.texts.emplace_back(data.text, getAttributes().getLayer());
  }
  void addLayer(const DL_LayerData& data) override { drawn_.layers.push_back(data.name); }
  void setVariableString(const std::string& key, const std::string& value, int) override {
    if (key == "$DWGCODEPAGE") drawn_.codePage = value;
  }

 private:
  Drawn& drawn_;
};

Drawn ReadBack(const std::string& bytes) {
  Drawn drawn;
  Collect collect(drawn);
  std::stringstream stream(bytes);
  DL_Dxf dxf;
  EXPECT_TRUE(dxf.in(stream, &collect));
  return drawn;
}

Point MakePoint(std::string name, std::string code, double e, double n, std::optional<double> h,
                long line) {
  Point p;
  p.name = std::move(name);
  p.code = std::move(code);
  p.e = e;
  p.n = n;
  p.h = h;
  p.line = line;
  return p;
}

// Heights stay on the point (group 30), names are labels, codes are layers; GBK bytes
// pass through untouched under code page ANSI_936.
TEST(DxfWriter, RoundTripThroughDxflib) {
  const std::vector<Point> points = {
      MakePoint("P1", "FENCE", 2936912.0071, 512345.6789, 59.4362, 3),
      MakePoint("\xb5\xe3"
                "1",
                "\xb5\xc0\xc2\xb7", -0.00001, 10.5, std::nullopt, 4),  // 点1, 道路
      MakePoint("P3", "", 1, 2, 3, 5),
      MakePoint("P4", "OLD WALL/2", 1, 2, 3, 6),
      MakePoint("", "X", 4, 5, 6, 7),
  };
  const WriteResult w = WriteDxf(points, {});
  ASSERT_TRUE(w.misfits.empty());
  EXPECT_NE(w.bytes.find("AC1009"), std::string::npos);
  EXPECT_EQ(w.bytes.find("-0.0000"), std::string::npos);
  EXPECT_EQ(w.bytes.find('\n'), w.bytes.find("\r\n") + 1);

  const Drawn d = ReadBack(w.bytes);
  EXPECT_EQ(d.codePage, "ANSI_936");
  ASSERT_EQ(d.points.size(), 5u);
  EXPECT_NEAR(d.points[0].first.x, 2936912.0071, 1e-9);
  EXPECT_NEAR(d.points[0].first.y, 512345.6789, 1e-9);
  EXPECT_NEAR(d.points[0].first.z, 59.4362, 1e-9);
  EXPECT_EQ(d.points[1].first.x, 0);
  EXPECT_EQ(d.points[1].first.z, 0);  // a 2-D point sits at height 0
  const std::vector<std::string> layers = {"FENCE", "\xb5\xc0\xc2\xb7", "0", "OLD_WALL_2", "X"};
  for (std::size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(d.points[i].second, layers[i]);
  const std::vector<std::pair<std::string, std::string>> texts = {{"P1", "FENCE"},
                                                                  {"\xb5\xe3"
                                                                   "1",
                                                                   "\xb5\xc0\xc2\xb7"},
                                                                  {"P3", "0"},
                                                                  {"P4", "OLD_WALL_2"}};
  EXPECT_EQ(d.texts, texts);  // no label for a nameless point
  for (const std::string& layer : layers)
    EXPECT_NE(std::find(d.layers.begin(), d.layers.end(), layer), d.layers.end()) << layer;
  // The one code made over is said, on its point's line.
  ASSERT_EQ(w.warnings.size(), 1u);
  EXPECT_EQ(w.warnings[0].kind, WarningKind::CodeAsLayer);
  EXPECT_EQ(w.warnings[0].line, 6);
  EXPECT_EQ(w.warnings[0].text, "OLD WALL/2");
  EXPECT_EQ(w.warnings[0].detail, "OLD_WALL_2");
}

// Codes that become one layer are each said once, at their first point: "a b" is made
// over, and "a_b", "0" (the layer of points without a code) and "A_C" (CAD does not
// tell "a_c" from it) meet another on a layer. The two GBK characters 0x81 0x61 and
// 0x81 0x41, whose second bytes differ only as letters would in case, stay apart.
TEST(DxfWriter, CodesMadeOverOrMeetingSaySo) {
  const std::vector<Point> points = {
      MakePoint("P1", "a b", 1, 2, 3, 1),      MakePoint("P2", "a_b", 1, 2, 3, 2),
      MakePoint("P3", "a b", 1, 2, 3, 3),      MakePoint("P4", "", 1, 2, 3, 4),
      MakePoint("P5", "0", 1, 2, 3, 5),        MakePoint("P6", "a_c", 1, 2, 3, 6),
      MakePoint("P7", "A_C", 1, 2, 3, 7),      MakePoint("P8", "\x81\x61", 1, 2, 3, 8),
      MakePoint("P9", "\x81\x41", 1, 2, 3, 9),
  };
  const WriteResult w = WriteDxf(points, {});
  ASSERT_TRUE(w.misfits.empty());
  struct Said {
    WarningKind kind;
    long line;
    std::string text, detail;
  };
  const Said expected[] = {
      {WarningKind::CodeAsLayer, 1, "a b", "a_b"},
      {WarningKind::CodesShareLayer, 2, "a_b", "a b"},
      {WarningKind::CodesShareLayer, 5, "0", ""},
      {WarningKind::CodesShareLayer, 7, "A_C", "a_c"},
  };
  ASSERT_EQ(w.warnings.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(w.warnings[i].kind, expected[i].kind) << i;
    EXPECT_EQ(w.warnings[i].line, expected[i].line) << i;
    EXPECT_EQ(w.warnings[i].text, expected[i].text) << i;
    EXPECT_EQ(w.warnings[i].detail, expected[i].detail) << i;
  }
  const Drawn d = ReadBack(w.bytes);
  EXPECT_EQ(d.points[2].second, "a_b");  // the rule itself is kept
  // One layer for "a_c" and "A_C", named as the first code wrote it; both GBK layers.
  const auto has = [&](const std::string& layer) {
    return std::find(d.layers.begin(), d.layers.end(), layer) != d.layers.end();
  };
  EXPECT_TRUE(has("a_c"));
  EXPECT_FALSE(has("A_C"));
  EXPECT_TRUE(has("\x81\x61"));
  EXPECT_TRUE(has("\x81\x41"));
}

// A code beyond R12's 31 bytes is never cut; a name with a line break is no label.
// Every such point is named and nothing is written.
TEST(DxfWriter, MisfitsWriteNothing) {
  const std::vector<Point> points = {
      MakePoint("A", std::string(31, 'C'), 1, 2, 3, 1),
      MakePoint("B", std::string(32, 'C'), 1, 2, 3, 2),
      MakePoint("C\nD", "", 1, 2, 3, 3),
  };
  const WriteResult w = WriteDxf(points, {});
  EXPECT_TRUE(w.bytes.empty());
  ASSERT_EQ(w.misfits.size(), 2u);
  EXPECT_EQ(w.misfits[0].line, 2);
  EXPECT_EQ(w.misfits[0].reason, MisfitReason::CodeTooLong);
  EXPECT_EQ(w.misfits[1].line, 3);
  EXPECT_EQ(w.misfits[1].reason, MisfitReason::NameCharacters);
}

}  // namespace
}  // namespace survey
