// The way into the readers that the command and the window share: a UTF-8 byte order
// mark, UTF-16 text named as such, and the numbers no reader takes.
#include "survey/input.h"

#include <gtest/gtest.h>

#include <string>

#include "point_table.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

const std::string kMark = "\xEF\xBB\xBF";

// Excel's "CSV UTF-8": the mark before the header, names in UTF-8. 点 is E7 82 B9 in
// UTF-8 and B5 E3 in GBK; 道路 is E9 81 93 E8 B7 AF and B5 C0 C2 B7.
TEST(ReadInput, AUtf8MarkIsDroppedAndNamesBecomeGbk) {
  const std::string csv = kMark +
                          "name,code,kind,E,N,H,line\r\n"
                          "\xE7\x82\xB9"
                          "1,\xE9\x81\x93\xE8\xB7\xAF,PT,1.5,2.5,,2\r\n";
  const InputReading reading = ReadInput(csv, nullptr, {});
  ASSERT_EQ(reading.problem, InputProblem::None);
  EXPECT_EQ(reading.format->name, "csv");
  ExpectPoints(reading.result.points,
               {{"\xB5\xE3"
                 "1",
                 "\xB5\xC0\xC2\xB7", PointKind::Coordinate, 1.5, 2.5, std::nullopt, 2}});
  EXPECT_TRUE(reading.result.warnings.empty());

  // Without the mark the bytes stay as they came.
  const InputReading bytes = ReadInput(csv.substr(kMark.size()), nullptr, {});
  ASSERT_EQ(bytes.result.points.size(), 1u);
  EXPECT_EQ(bytes.result.points[0].name,
            "\xE7\x82\xB9"
            "1");
}

// The station line right after the mark, read detected and with the format named.
TEST(ReadInput, GsiAfterTheMarkKeepsItsStationLine) {
  const std::string gsi = kMark +
                          "110001+000000S1 84..10+01000000 85..10+02000000 86..10+00050000\r\n"
                          "110002+000000P1 21.102+10000000 22.102+10000000 31..00+00010000\r\n";
  for (const Format* format : {static_cast<const Format*>(nullptr), FindFormat("gsi")}) {
    const InputReading reading = ReadInput(gsi, format, {});
    ASSERT_EQ(reading.problem, InputProblem::None);
    EXPECT_EQ(reading.format->name, "gsi");
    // Hz 100 gon, 10 m level from S1 (1000, 2000, 50): 10 m east.
    ExpectPoints(reading.result.points, {{"S1", "", PointKind::Station, 1000, 2000, 50, 1},
                                         {"P1", "", PointKind::Observation, 1010, 2000, 50, 2}});
    EXPECT_TRUE(reading.result.warnings.empty());
  }
}

// U+0E01 (Thai) and U+1F600 (an emoji) have no GBK form: '?' each, one warning on the
// first line that had one.
TEST(ReadInput, CharactersWithoutGbkFormBecomeQuestionMarksWithOneWarning) {
  const std::string dat = kMark + "A,,1,2,3\r\nB\xE0\xB8\x81,,1,2,3\nC\xF0\x9F\x98\x80,,4,5,6\r\n";
  const InputReading reading = ReadInput(dat, FindFormat("dat"), {});
  ExpectPoints(reading.result.points, {{"A", "", PointKind::Coordinate, 1, 2, 3, 1},
                                       {"B?", "", PointKind::Coordinate, 1, 2, 3, 2},
                                       {"C?", "", PointKind::Coordinate, 4, 5, 6, 3}});
  EXPECT_EQ(KindsAndLines(reading.result.warnings), (Said{{WarningKind::NotGbk, 2}}));
}

// XML names its own encoding; after the mark it is read as it is.
TEST(ReadInput, MarkupAfterTheMarkIsLeftToItsReader) {
  const std::string xml = kMark +
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<LandXML><CgPoints><CgPoint name=\"\xE7\x82\xB9\">2 1</CgPoint>"
                          "</CgPoints></LandXML>\n";
  const InputReading reading = ReadInput(xml, nullptr, {});
  ASSERT_EQ(reading.problem, InputProblem::None);
  EXPECT_EQ(reading.format->name, "landxml");
  ASSERT_EQ(reading.result.points.size(), 1u);
  EXPECT_EQ(reading.result.points[0].name, "\xB5\xE3");
}

TEST(ReadInput, Utf16IsNamedWhateverTheFormat) {
  auto utf16 = [](std::string_view ascii, bool bigEndian) {
    std::string out;
    for (const char c : ascii) {
      out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
  };
  const std::string_view csv = "name,code,kind,E,N,H,line\r\nA,,PT,1,2,3,2\r\n";
  for (const std::string& text : {"\xFF\xFE" + utf16(csv, false), "\xFE\xFF" + utf16(csv, true),
                                  utf16(csv, false), utf16(csv, true)}) {
    EXPECT_EQ(ReadInput(text, nullptr, {}).problem, InputProblem::Utf16);
    EXPECT_EQ(ReadInput(text, FindFormat("csv"), {}).problem, InputProblem::Utf16);
  }
  // A stray NUL in byte text is no UTF-16.
  EXPECT_EQ(ReadInput(std::string("A,,1,2,3\r\n\0B,,4,5,6\r\n", 21), nullptr, {}).problem,
            InputProblem::None);
  EXPECT_EQ(ReadInput("garbage", nullptr, {}).problem, InputProblem::UnknownFormat);
}

// A coordinate, distance or height of 10^10 or more damages its record in every reader;
// the same record with a sane number is read, so each case shows the limit at work.
TEST(ReadInput, NumbersOfTenToTheTenOrMoreDamageTheirRecord) {
  struct Case {
    const char* format;
    std::string sane;
    std::string absurd;
    long line;  // of the warning
  };
  const std::string fifty(50, '9');
  const Case cases[] = {
      {"dat", "A,,1.5,2.5,3", "A,," + fifty + ",2.5,3", 1},
      {"csv", "name,code,kind,E,N,H,line\nA,,PT,1,2,3,1",
       "name,code,kind,E,N,H,line\nA,,PT,1,2,10000000000,1", 2},
      {"are", "5=A\n37=2\n38=1", "5=A\n37=2\n38=-12345678901234567", 1},
      {"sdr", "08KIA1              2.000           1.000           3.000           C",
       "08KIA1              2.000           10000000000.0   3.000           C", 1},
      {"zeiss", "   0001                   A          X 2.000 Y 1.000",
       "   0001                   A          X 2.000 Y 99999999999", 1},
      {"gts7", "A,1.5,2.5,3,CODE", "A,1.5,25000000000,3,CODE", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const InputReading sane = ReadInput(c.sane, FindFormat(c.format), {});
    EXPECT_EQ(sane.result.points.size(), 1u);
    const InputReading absurd = ReadInput(c.absurd, FindFormat(c.format), {});
    EXPECT_TRUE(absurd.result.points.empty());
    const Said damaged = {{WarningKind::DamagedRecord, c.line}};
    Said said = KindsAndLines(absurd.result.warnings);
    // Readers that assume settings for a file without a header say so first.
    std::erase_if(said, [](const auto& w) { return w.first == WarningKind::DefaultSettings; });
    EXPECT_EQ(said, damaged);
  }
  // Detection goes by the layout: a dat file whose one row holds a 50-digit easting is
  // still dat, and says why that row gives no point.
  const InputReading detected = ReadInput("A,," + fifty + ",2.5,3\r\n", nullptr, {});
  ASSERT_EQ(detected.problem, InputProblem::None);
  EXPECT_EQ(detected.format->name, "dat");
  EXPECT_EQ(KindsAndLines(detected.result.warnings), (Said{{WarningKind::DamagedRecord, 1}}));
}

}  // namespace
}  // namespace survey
