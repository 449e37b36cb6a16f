// Fields and lines as every reader takes them, and numbers as every writer writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "survey/lines.h"
#include "survey/number.h"

namespace survey {
namespace {

TEST(NumberTest, DecimalFields) {
  EXPECT_EQ(ParseDecimal(" 12.5 "), 12.5);
  EXPECT_EQ(ParseDecimal("-0.25"), -0.25);
  EXPECT_EQ(ParseDecimal("+7"), 7.0);
  EXPECT_EQ(ParseDecimal("3."), 3.0);
  EXPECT_EQ(ParseDecimal(".5"), 0.5);
  EXPECT_EQ(ParseDecimal("2936912.007"), 2936912.007);
  for (const char* bad : {"", " ", "-", ".", "1e3", "inf", "nan", "1,5", "1.2.3", "--1", "+-1",
                          "12 3", "0x10", "\xb5"}) {
    EXPECT_FALSE(ParseDecimal(bad)) << bad;
  }
  EXPECT_EQ(Trim("\t a b \t"), "a b");
}

// No coordinate, distance or height reaches 10^10; angles have no such limit.
TEST(NumberTest, LengthsOfTenToTheTenOrMoreAreDamaged) {
  EXPECT_EQ(ParseDecimal("9999999999.999"), 9999999999.999);
  EXPECT_EQ(ParseDecimal("-9999999999.999"), -9999999999.999);
  for (const char* absurd : {"10000000000", "-10000000000.0", "12345678901234567",
                             "12345678901234567890123456789012345678901234567890"}) {
    EXPECT_FALSE(ParseDecimal(absurd)) << absurd;
    EXPECT_TRUE(ParseAnyDecimal(absurd)) << absurd;
  }
}

TEST(NumberTest, FixedRoundsHalfAwayFromZeroOnTheDecimalText) {
  const std::pair<double, const char*> three[] = {
      {512.345, "512.345"},
      {-1.2, "-1.200"},
      {0.0005, "0.001"},
      {-0.0005, "-0.001"},
      {-0.0004, "0.000"},
      {-0.0, "0.000"},
      {2.0005, "2.001"},
      {999.9996, "1000.000"},
      {2936912.007, "2936912.007"},
      {1e15 + 0.5, "1000000000000000.500"},
  };
  for (const auto& [value, text] : three) EXPECT_EQ(FormatFixed(value, 3), text) << text;
  EXPECT_EQ(FormatFixed(2.00005, 4), "2.0001");  // the double is just below the half
  EXPECT_EQ(FormatFixed(-9.99995, 4), "-10.0000");
  EXPECT_EQ(FormatFixed(12.5, 0), "13");
  std::string out = "x=";
  AppendFixed(out, 1.5, 2);
  EXPECT_EQ(out, "x=1.50");
  // No text for what is not a number: "nan" in a file reads back as nothing.
  for (const double notANumber : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    AppendFixed(out, notANumber, 4);
    EXPECT_EQ(out, "x=1.50");
  }
  // The largest double still has all of its 309 whole digits.
  EXPECT_EQ(FormatFixed(1.7976931348623157e308, 1).size(), 311u);
}

// Values with five decimals, written with four: the reference rounds the decimal text's
// integer digits half away from zero (n / 10, plus one where the dropped digit is 5 or
// more), so ties such as 2.00005 (stored just below) and every magnitude are covered.
TEST(NumberTest, FixedAgreesWithRoundingTheDecimalTextOnManyValues) {
  std::uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 11;
  };
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t scale[] = {100, 100000, 10000000, 1000000000, 100000000000000};
    const std::uint64_t n = next() % scale[i % 5];
    const bool negative = i % 3 == 0;
    const double value = (negative ? -1.0 : 1.0) * static_cast<double>(n) / 1e5;
    const std::uint64_t rounded = n / 10 + (n % 10 >= 5 ? 1 : 0);
    std::string want = std::to_string(rounded / 10000) + ".";
    const std::string fraction = std::to_string(rounded % 10000);
    want += std::string(4 - fraction.size(), '0') + fraction;
    if (negative && rounded != 0) want = "-" + want;
    ASSERT_EQ(FormatFixed(value, 4), want) << n;
  }
}

TEST(NumberTest, LinesEndAtCrLfLfOrCrAndStopAtCtrlZ) {
  const std::string input = std::string("a\r\nb\n\nc\rd\r\n\r\ne") + '\x1a' + "ignored\n";
  LineCursor cursor(input);
  std::vector<std::pair<long, std::string>> got;
  std::string_view line;
  long number = 0;
  while (cursor.Next(line, number)) got.emplace_back(number, std::string(line));
  const std::vector<std::pair<long, std::string>> want = {{1, "a"}, {2, "b"}, {3, ""}, {4, "c"},
                                                          {5, "d"}, {6, ""},  {7, "e"}};
  EXPECT_EQ(got, want);

  LineCursor ends(std::string_view("x\n"));
  ASSERT_TRUE(ends.Next(line, number));
  EXPECT_FALSE(ends.Next(line, number));  // a final line end opens no empty line
  LineCursor empty(std::string_view(""));
  EXPECT_FALSE(empty.Next(line, number));
}

}  // namespace
}  // namespace survey
