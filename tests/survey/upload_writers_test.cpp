// The upload writers (gsi8, gsi16, sdr33, gts7, are): the bytes each format's layout gives for one
// point, a round trip of awkward points through each format's own reader, and points
// each format cannot hold, which must all be reported with nothing written.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "survey/readers/readers.h"
#include "survey/writers/fixed_text.h"
#include "survey/writers/writers.h"

namespace {

using survey::LinearUnit;
using survey::MisfitReason;
using survey::Point;
using survey::PointKind;

struct Upload {
  const char* name;
  survey::WriteFn write;
  survey::ReadFn read;
  double resolution;  // the format's last decimal
  bool hasCodes;
};

const Upload kUploads[] = {
    {"gsi8", survey::WriteGsi8, survey::ReadGsi, 0.001, true},
    {"gsi16", survey::WriteGsi16, survey::ReadGsi, 0.001, true},
    {"sdr33", survey::WriteSdr33, survey::ReadSdr, 0.0001, true},
    {"gts7", survey::WriteGts7, survey::ReadGts7, 0.001, true},
    {"are", survey::WriteAre, survey::ReadAre, 0.001, true},
};

Point P(std::string name, std::string code, double e, double n, std::optional<double> h,
        long line = 1) {
  return Point{std::move(name), std::move(code), e, n, h, line, PointKind::Coordinate};
}

const Point kP12 = P("P12", "K3", 512.345, 4321.006, -1.2);

TEST(UploadWriters, WriteTheFactsExample) {
  survey::WriteContext context;
  context.unit = LinearUnit::Metre;
  context.timestamp = "01-Mar-25 10:00";
  std::span<const Point> one(&kP12, 1);
  EXPECT_EQ(survey::WriteGsi8(one, context).bytes,
            "110001+00000P12 71....+000000K3 81..10+00512345 82..10+04321006 "
            "83..10-00001200 \r\n");
  EXPECT_EQ(survey::WriteGsi16(one, context).bytes,
            "*110001+0000000000000P12 71....+00000000000000K3 81..10+0000000000512345 "
            "82..10+0000000004321006 83..10-0000000000001200 \r\n");
  EXPECT_EQ(survey::WriteSdr33(one, context).bytes,
            "00NMSDR33 V04-04.02     01-Mar-25 10:00 111121\r\n"
            "10NMTEVRA           121111\r\n"
            "08KI             P12512.3450        4321.0060       -1.2000         K3              "
            "\r\n");
  EXPECT_EQ(survey::WriteGts7(one, context).bytes, "P12,512.345,4321.006,-1.200,K3\r\n");
  EXPECT_EQ(survey::WriteAre(one, context).bytes,
            "5=P12\r\n4=K3\r\n37=4321.006\r\n38=512.345\r\n39=-1.200\r\n");

  // Halves round away from zero on the decimal digits, as in csv and dat: 1.0005 is
  // 1.000499... in binary, which rounding the binary value would take down.
  const Point half = P("H", "", 1.0005, -2.0005, 0.00005);
  std::span<const Point> halves(&half, 1);
  EXPECT_EQ(survey::WriteGts7(halves, context).bytes, "H,1.001,-2.001,0.000,\r\n");
  EXPECT_EQ(survey::WriteGsi8(halves, context).bytes,
            "110001+0000000H 81..10+00001001 82..10-00002001 83..10+00000000 \r\n");
}

TEST(UploadWriters, RoundTripThroughTheirOwnReaders) {
  const std::vector<Point> points = {
      kP12,
      P("0", "", 0.00004, -0.00004, std::nullopt),  // rounds to 0: never "-0"
      P("A-7", "W1", 99999.999, -99999.999, 0.0005),
      P("B", "", 1.0005, 2.00049, 3.5),
  };
  for (const Upload& upload : kUploads) {
    SCOPED_TRACE(upload.name);
    for (LinearUnit unit : {LinearUnit::Metre, LinearUnit::Foot}) {
      survey::WriteResult written = upload.write(points, {unit, "01-Mar-25 10:00"});
      ASSERT_TRUE(written.misfits.empty());
      EXPECT_EQ(written.bytes.find("-0."), std::string::npos);
      EXPECT_EQ(written.bytes.find("-00000000 "), std::string::npos);
      EXPECT_EQ(written.bytes.find("-0000000000000000 "), std::string::npos);
      survey::ReadResult read = upload.read(written.bytes, {});
      EXPECT_TRUE(read.warnings.empty()) << written.bytes;
      ASSERT_EQ(read.points.size(), points.size()) << written.bytes;
      for (std::size_t k = 0; k < points.size(); ++k) {
        const Point& in = points[k];
        const Point& out = read.points[k];
        EXPECT_EQ(out.name, in.name);
        if (upload.hasCodes) {
          EXPECT_EQ(out.code, in.code);
        }
        EXPECT_NEAR(out.e, in.e, upload.resolution / 2 + 1e-9);
        EXPECT_NEAR(out.n, in.n, upload.resolution / 2 + 1e-9);
        ASSERT_EQ(out.h.has_value(), in.h.has_value());
        if (in.h) {
          EXPECT_NEAR(*out.h, *in.h, upload.resolution / 2 + 1e-9);
        }
      }
      if (upload.write != survey::WriteGts7 && upload.write != survey::WriteAre) {
        EXPECT_EQ(read.unit, unit);
      }
    }
  }
}

TEST(UploadWriters, ReportEveryMisfitAndWriteNothing) {
  struct Case {
    Point point;
    // The reason per format, in kUploads order; nothing where the point fits.
    std::optional<MisfitReason> reasons[5];
  };
  using R = MisfitReason;
  const std::optional<R> fits;
  const Case cases[] = {
      // A 7-digit northing is 10 digits in mm: too large for GSI-8 alone.
      {P("N7", "", 512345.678, 2936912.007, 10.0, 2), {R::ValueTooLarge, fits, fits, fits, fits}},
      {P("007", "", 1, 2, 3, 3), {R::NameCharacters, R::NameCharacters, fits, fits, fits}},
      {P("ABCDEFGHI", "", 1, 2, 3, 4), {R::NameTooLong, fits, fits, fits, fits}},
      {P("ABCDEFGHIJKLM", "", 1, 2, 3, 5), {R::NameTooLong, fits, fits, fits, R::NameTooLong}},
      {P("ABCDEFGHIJKLMNOPQ", "", 1, 2, 3, 6),
       {R::NameTooLong, R::NameTooLong, R::NameTooLong, R::NameTooLong, R::NameTooLong}},
      {P("\xb5\xe3"
         "1",
         "", 1, 2, 3, 7),
       {R::NameCharacters, R::NameCharacters, R::NameCharacters, R::NameCharacters,
        R::NameCharacters}},
      {P("A B", "", 1, 2, 3, 8), {R::NameCharacters, R::NameCharacters, fits, fits, fits}},
      {P("A,B", "", 1, 2, 3, 9), {fits, fits, fits, R::NameCharacters, fits}},
      {P("", "", 1, 2, 3, 10),
       {R::NameEmpty, R::NameEmpty, R::NameEmpty, R::NameEmpty, R::NameEmpty}},
      {P("C1", "0X", 1, 2, 3, 11), {R::CodeCharacters, R::CodeCharacters, fits, fits, fits}},
      {P("C2", "CODE-TOO-LONG-FOR-ALL", 1, 2, 3, 12),
       {R::CodeTooLong, R::CodeTooLong, R::CodeTooLong, R::CodeTooLong, R::CodeTooLong}},
      {P("BIG", "", 1e14, 2, 3, 13),
       {R::ValueTooLarge, R::ValueTooLarge, R::ValueTooLarge, R::ValueTooLarge, R::ValueTooLarge}},
  };
  for (std::size_t f = 0; f < std::size(kUploads); ++f) {
    SCOPED_TRACE(kUploads[f].name);
    std::vector<Point> points = {kP12};
    std::vector<survey::Misfit> expected;
    for (const Case& c : cases) {
      points.push_back(c.point);
      if (c.reasons[f]) expected.push_back({c.point.line, c.point.name, *c.reasons[f]});
    }
    survey::WriteResult written = kUploads[f].write(points, {});
    ASSERT_EQ(written.misfits.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(written.misfits[k].line, expected[k].line);
      EXPECT_EQ(written.misfits[k].name, expected[k].name);
      EXPECT_EQ(written.misfits[k].reason, expected[k].reason) << expected[k].name;
    }
    EXPECT_TRUE(written.bytes.empty());
  }
}

// A value no survey has (10^10 or more, or not a number at all) is a misfit in every
// writer, whichever of E, N and H holds it: nothing is written, never "nan" nor digits
// that were not measured. 9999999999.999 is the largest that still fits the CSV.
TEST(Writers, EveryWriterRefusesValuesNoSurveyHas) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double bad[] = {nan, inf, -inf, 1e10, -1e10, 12345678901234567.0, 1e50, 1e300};
  for (const survey::Format& format : survey::Formats()) {
    if (!format.write) continue;
    SCOPED_TRACE(std::string(format.name));
    for (const double value : bad) {
      for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(std::to_string(value) + " in axis " + std::to_string(axis));
        Point point = P("BAD", "", 1, 2, 3, 7);
        (axis == 0 ? point.e : axis == 1 ? point.n : *point.h) = value;
        const std::vector<Point> points = {kP12, point};
        const survey::WriteResult written = format.write(points, {});
        ASSERT_EQ(written.misfits.size(), 1u);
        EXPECT_EQ(written.misfits[0].line, 7);
        EXPECT_EQ(written.misfits[0].reason, MisfitReason::ValueTooLarge);
        EXPECT_TRUE(written.bytes.empty());
      }
    }
  }
  const std::vector<Point> largest = {P("L", "", 9999999999.999, -9999999999.999, 0)};
  EXPECT_EQ(survey::WriteCsv(largest, {}).bytes,
            "name,code,kind,E,N,H,line\r\nL,,PT,9999999999.9990,-9999999999.9990,0.0000,1\r\n");
}

// A field's width is counted on its digits: 16 digits fit a GSI-16 word, 10^16 has 17
// and does not, though as doubles 9999999999999999 and 10^16 are one number (which let
// the easting 10000000000000 through and then crashed the writer).
TEST(Writers, FieldWidthsCountDigits) {
  struct Case {
    double value;
    int decimals;
    std::size_t digits;
    std::optional<std::uint64_t> scaled;
  };
  const Case cases[] = {
      {9999999999999.998, 3, 16, 9999999999999998u},  // .999 has no double; .998 has
      {10000000000000.0, 3, 16, std::nullopt},
      {99999.999, 3, 8, 99999999u},
      {99999.9995, 3, 8, std::nullopt},  // rounds up to 100000.000, nine digits
      {-0.0004, 3, 8, 0u},
      {std::numeric_limits<double>::quiet_NaN(), 3, 16, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(survey::ScaledMagnitude(c.value, c.decimals, c.digits), c.scaled);
  }
}

// Most build machines install no Chinese locale: compile one into a scratch folder with
// glibc's localedef (when its sources are there) and point LOCPATH at it.
// Once loaded, the locale stays in memory and its folder goes.
bool CompileChineseLocale() {
  char folder[] = "/tmp/tevra-locale-XXXXXX";
  if (!::mkdtemp(folder)) return false;
  const std::string command = std::string("localedef -i zh_CN -f UTF-8 ") + folder +
                              "/zh_CN.UTF-8 >/dev/null 2>&1";
  bool loaded = false;
  if (std::system(command.c_str()) == 0) {
    ::setenv("LOCPATH", folder, 1);
    loaded = std::setlocale(LC_ALL, "zh_CN.UTF-8") != nullptr;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return loaded;
}

// The header's month is English whatever the user's locale: under zh_CN, %b gives
// "12月", bytes an instrument cannot show, which also pushed the minute out of the field.
TEST(Writers, Sdr33StampIsEnglishInEveryLocale) {
  std::tm when{};
  when.tm_year = 126;  // 2026
  when.tm_mon = 11;    // December
  when.tm_mday = 7;
  when.tm_hour = 9;
  when.tm_min = 5;
  EXPECT_EQ(survey::Sdr33Timestamp(when), "07-Dec-26 09:05");

  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "zh_CN.UTF-8") && !CompileChineseLocale())
    GTEST_SKIP() << "no zh_CN.UTF-8 locale here, and localedef cannot make one";
  EXPECT_EQ(survey::Sdr33Timestamp(when), "07-Dec-26 09:05");
  const std::string header = survey::WriteSdr33(std::vector<Point>{kP12}, {}).bytes;
  std::setlocale(LC_ALL, before.c_str());
  const std::string stamp = header.substr(24, 16);
  EXPECT_TRUE(std::regex_match(
      stamp, std::regex("[0-3][0-9]-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-[0-9]{2} "
                        "[0-2][0-9]:[0-5][0-9] ")))
      << stamp;
}

}  // namespace
