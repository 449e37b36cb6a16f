// Fields and lines as every reader takes them, and numbers as every writer writes them.
#include <gtest/gtest.h>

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
