// The format table as its callers use it: what each row promises (a writer that keeps
// codes and heights keeps them, an upload target writes ASCII, a points file reads back
// what it wrote), detection limited to points files, and the choice of format when a
// file is saved under a name and a filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "survey/format.h"
#include "survey/output_choice.h"

namespace {

using survey::Format;
using survey::Point;
using survey::PointKind;

const Point kCoded{"P12", "K3", 512.345, 4321.006, -1.2, 1, PointKind::Coordinate};

std::string Written(const Format& format, const Point& point) {
  const survey::WriteResult result = format.write(std::span<const Point>(&point, 1), {});
  EXPECT_TRUE(result.misfits.empty()) << format.name;
  return result.bytes;
}

TEST(FormatTable, EveryRowKeepsWhatItPromises) {
  Point bare = kCoded;
  bare.code.clear();
  Point flat = kCoded;
  flat.h.reset();
  for (const Format& format : survey::Formats()) {
    SCOPED_TRACE(std::string(format.name));
    EXPECT_FALSE(format.description.empty());
    EXPECT_FALSE(format.label.empty());
    EXPECT_FALSE(format.Extension().empty());
    EXPECT_TRUE(format.UsesExtension(format.Extension()));
    if (format.Has(survey::kPointsFile)) {
      ASSERT_TRUE(format.read && format.write && format.detect);
      const std::string bytes = Written(format, kCoded);
      EXPECT_EQ(survey::DetectFormat(bytes, survey::kPointsFile), &format);
      const survey::ReadResult back = format.read(bytes, {});
      ASSERT_EQ(back.points.size(), 1u);
      EXPECT_EQ(back.points[0].name, "P12");
    }
    if (format.Has(survey::kUploadTarget)) {
      ASSERT_TRUE(format.write);
    }
    if (!format.write) continue;
    const std::string coded = Written(format, kCoded);
    if (format.Has(survey::kUploadTarget)) {
      for (const char c : coded) EXPECT_TRUE(c > 0 && c < 0x7f) << int(c);
    }
    // A format that keeps codes writes the code, and without it writes something else.
    EXPECT_EQ(coded.find("K3") != std::string::npos, format.Has(survey::kHoldsCodes));
    EXPECT_EQ(Written(format, bare) != coded, format.Has(survey::kHoldsCodes));
    EXPECT_EQ(Written(format, flat) != coded, format.Has(survey::kHoldsHeights));
  }
}

TEST(FormatTable, PointsFilesAloneAreDetectedWhenAPointsFileIsAskedFor) {
  const std::string gsi = "110001+00000P12 81..10+00512345 82..10+04321006 \r\n";
  ASSERT_NE(survey::DetectFormat(gsi), nullptr);
  EXPECT_EQ(survey::DetectFormat(gsi, survey::kPointsFile), nullptr);
  EXPECT_EQ(survey::DetectFormat("P1,,1.000,2.000,3.000\r\n", survey::kPointsFile),
            survey::FindFormat("dat"));
}

TEST(FormatTable, ExtensionsAreTheLastComponentsAndMatchInAnyCase) {
  EXPECT_EQ(survey::NameExtension("/data/job.v2/pts.DXF"), "DXF");
  EXPECT_EQ(survey::NameExtension("/data/job.v2/pts"), "");
  EXPECT_EQ(survey::NameExtension("pts.tar.gsi"), "gsi");
  EXPECT_TRUE(survey::ExtensionsInclude("geojson json", "JSON"));
  EXPECT_FALSE(survey::ExtensionsInclude("geojson json", "jso"));
  EXPECT_FALSE(survey::ExtensionsInclude("geojson json", ""));
}

// Each name under each filter. The writers' extensions: csv, dat, gsi (gsi8 and gsi16
// both), sdr (sdr33; the sdr reader has no writer), txt (gts7; gtsstream has no writer),
// are, dxf, geojson and json.
TEST(FormatTable, TheNameChoosesTheFormatWhereItCanAndTheFilterWhereItCannot) {
  struct Case {
    const char* name;
    const char* filter;
    const char* chosen;  // nothing: refused
  };
  const Case cases[] = {
      {"pts.dxf", "csv", "dxf"},        {"/w/PTS.DXF", "csv", "dxf"},
      {"pts.csv", "dxf", "csv"},        {"pts", "dxf", "dxf"},
      {"/w/job.gsi/pts", "csv", "csv"}, {"pts.bak", "dat", "dat"},
      {"pts.gsi", "gsi8", "gsi8"},      {"pts.gsi", "gsi16", "gsi16"},
      {"pts.GSI", "csv", nullptr},      {"pts.gsi", "dxf", nullptr},
      {"pts.sdr", "gsi8", "sdr33"},     {"pts.txt", "csv", "gts7"},
      {"pts.json", "dat", "geojson"},   {"pts.geojson", "gsi16", "geojson"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " under " + c.filter);
    const survey::WriterChoice choice = survey::ChooseWriter(c.name, *survey::FindFormat(c.filter));
    if (c.chosen) {
      ASSERT_NE(choice.format, nullptr);
      EXPECT_EQ(choice.format->name, c.chosen);
      EXPECT_TRUE(choice.sharing.empty());
    } else {
      EXPECT_EQ(choice.format, nullptr);
      ASSERT_EQ(choice.sharing.size(), 2u);
      EXPECT_EQ(choice.sharing[0]->name, "gsi8");
      EXPECT_EQ(choice.sharing[1]->name, "gsi16");
    }
  }
}

}  // namespace
