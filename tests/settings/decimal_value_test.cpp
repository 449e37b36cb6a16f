#include <cstdint>

#include <gtest/gtest.h>

#include "settings/comm_settings.h"

namespace tevra {
namespace {

struct DecimalCase {
  const char* text;
  std::int32_t value;
};

TEST(DecimalValue, ReadsLikeAtoiAndWrapsIn32Bits) {
  const DecimalCase cases[] = {
      {"", 0},
      {"9600", 9600},
      {"  15", 15},
      {"15s", 15},
      {"s15", 0},
      {"-3", -3},
      {"+7", 7},
      {"-", 0},
      {"+-1", 0},
      {"- 1", 0},
      {"\t\n\v\f\r 42", 42},
      {"007", 7},
      {"1 2", 1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MIN},  // one past the top wraps to the bottom
      {"4294967296", 0},          // 2^32
      {"4294967297", 1},
      {"-4294967295", 1},
      {"99999999999999999999", 1661992959},  // 10^20 mod 2^32
      {"\xA3\xB1", 0},                       // a full-width digit is not a digit
      {"\x85"
       "5",
       0},  // neither is a byte above 0x7F before it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecimalValue(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(DecimalValue, NullTextIsZero) { EXPECT_EQ(DecimalValue(nullptr), 0); }

}  // namespace
}  // namespace tevra
