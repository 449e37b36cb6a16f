// Angles as the readers take them: DMS text as digits, the packed forms, and the decimal
// units. The DMS rows are the ones a float split gets wrong.
#include "survey/angle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace survey {
namespace {

constexpr double kArcSecond = 1.0 / 3600;

struct DmsCase {
  const char* text;
  std::optional<double> degrees;
};

TEST(AngleTest, DmsTextIsParsedAsDigits) {
  const DmsCase cases[] = {
      {"10.2900", 10 + 29.0 / 60},  // 10°29'40" through a double
      {"47.1800", 47.3},
      {"0.5700", 0.95},
      {"359.5959", 359 + 59.0 / 60 + 59.0 / 3600},  // 58" when seconds are truncated
      {"74.39010", 74 + 39.0 / 60 + 1.0 / 3600},
      {"88.3", 88.5},
      {"-0.3000", -0.5},  // the sign of a value whose whole degrees are 0
      {"+12.0000", 12.0},
      {"  7.0005 ", 7 + 5.0 / 3600},
      {"5", 5.0},
      {".3000", 0.5},
      {"12.34567", 12 + 34.0 / 60 + 56.7 / 3600},
      {"0.0000001", 0.001 / 3600},
      {"10.6000", std::nullopt},  // 60 minutes
      {"10.2960", std::nullopt},  // 60 seconds
      {"10.29a0", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e2", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"1234567890.0000", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto degrees = ParseDmsDegrees(c.text);
    ASSERT_EQ(degrees.has_value(), c.degrees.has_value());
    if (degrees) {
      EXPECT_NEAR(*degrees, *c.degrees, 1e-12);
    }
  }
}

TEST(AngleTest, EveryWholeSecondSurvivesTheText) {
  // The float split breaks on about 0.8 % of whole-second values; digits break on none.
  char text[32];
  for (int minutes = 0; minutes < 60; ++minutes) {
    for (int seconds = 0; seconds < 60; ++seconds) {
      std::snprintf(text, sizeof text, "123.%02d%02d", minutes, seconds);
      const auto degrees = ParseDmsDegrees(text);
      ASSERT_TRUE(degrees) << text;
      const double wanted = 123 + minutes / 60.0 + seconds / 3600.0;
      ASSERT_NEAR(*degrees, wanted, 1e-4 * kArcSecond) << text;
    }
  }
}

TEST(AngleTest, PackedForms) {
  EXPECT_NEAR(*ParsePackedDmsTenthsDegrees("04718000"), 47.3, 1e-12);
  EXPECT_NEAR(*ParsePackedDmsTenthsDegrees("35959599"), 359 + 59.0 / 60 + 59.9 / 3600, 1e-12);
  EXPECT_NEAR(*ParsePackedDmsTenthsDegrees("0000000004718000"), 47.3, 1e-12);  // GSI-16
  EXPECT_FALSE(ParsePackedDmsTenthsDegrees("0000000000004718000"));            // more than fits
  EXPECT_FALSE(ParsePackedDmsTenthsDegrees("04760000"));                       // 60 minutes
  EXPECT_FALSE(ParsePackedDmsTenthsDegrees("04718600"));                       // 60.0 seconds
  EXPECT_FALSE(ParsePackedDmsTenthsDegrees("047-8000"));
  EXPECT_FALSE(ParsePackedDmsTenthsDegrees(""));
  EXPECT_NEAR(*ParsePackedDmsDegrees("0860312"), 86 + 3.0 / 60 + 12.0 / 3600, 1e-12);
  EXPECT_FALSE(ParsePackedDmsDegrees("0866012"));
  EXPECT_FALSE(ParsePackedDmsDegrees("08603x2"));
}

struct UnitCase {
  const char* text;
  AngleUnit unit;
  std::optional<double> degrees;
};

TEST(AngleTest, UnitsToRadians) {
  const UnitCase cases[] = {
      {"100", AngleUnit::Gon, 90.0},
      {"97.0930", AngleUnit::Gon, 97.0930 * 0.9},
      {"399.9999", AngleUnit::Gon, 399.9999 * 0.9},
      {"87.27861111", AngleUnit::Degrees, 87.27861111},
      {"1600", AngleUnit::Mil, 90.0},
      {"6400", AngleUnit::Mil, 360.0},
      {"10.2900", AngleUnit::DmsText, 10 + 29.0 / 60},
      {"10.2960", AngleUnit::DmsText, std::nullopt},
      {"1,5", AngleUnit::Gon, std::nullopt},
      {"", AngleUnit::Degrees, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto radians = ParseAngle(c.text, c.unit);
    ASSERT_EQ(radians.has_value(), c.degrees.has_value());
    if (radians) {
      EXPECT_NEAR(*radians, *c.degrees * kPi / 180, 1e-12);
    }
  }
}

TEST(AngleTest, NormaliseIntoOneTurn) {
  EXPECT_DOUBLE_EQ(NormaliseAngle(-kPi / 2), 1.5 * kPi);
  EXPECT_DOUBLE_EQ(NormaliseAngle(5 * kPi), kPi);
  EXPECT_EQ(NormaliseAngle(-1e-300), 0.0);  // rounds back up to a full turn
  EXPECT_EQ(NormaliseAngle(kFullCircle), 0.0);
}

}  // namespace
}  // namespace survey
