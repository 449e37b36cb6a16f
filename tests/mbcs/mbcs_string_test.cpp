#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/mbcs/mbcs_string.h"

namespace tevra::mbcs {
namespace {

struct SearchCase {
  const char* text;
  const char* sub;
  int expected;  // offset of the match, -1 for none
};

TEST(MbsStr, StepsOverDoubleByteCharacters) {
  const SearchCase cases[] = {
      {"A\nB\n", "\n", 1},
      {"\xd6\xd0\xce\xc4\n", "\n", 4},
      {"\xb0\xd6\xd0", "\xd6\xd0", -1},     // D6 D0 straddles two characters
      {"\xb0\xd6\xd6\xd0", "\xd6\xd0", 2},  // found on the next boundary
      {"\x81\nX\n", "\n", 3},               // a lead byte swallows the LF after it
      {"abc", "", 0},
      {"", "", 0},
      {"", "x", -1},
      {"ab\x81", "x", -1},  // lead byte right before the end
      {"ab\x81", "\x81", 2},
  };
  for (const auto& c : cases) {
    const char* found = _mbsstr(c.text, c.sub);
    const int offset = found ? static_cast<int>(found - c.text) : -1;
    EXPECT_EQ(offset, c.expected) << "text " << testing::PrintToString(std::string(c.text))
                                  << " sub " << testing::PrintToString(std::string(c.sub));
    EXPECT_EQ(FindCharwise(c.text, c.sub),
              c.expected < 0 ? std::string_view::npos : static_cast<std::size_t>(c.expected));
  }
}

TEST(MbsStr, FindCharwiseContinuesFromAnOffset) {
  const std::string text = "a\n\xd6\n\nb";  // D6 takes the first LF after it
  EXPECT_EQ(FindCharwise(text, "\n", 0), 1u);
  EXPECT_EQ(FindCharwise(text, "\n", 2), 4u);
  EXPECT_EQ(FindCharwise(text, "\n", 5), std::string_view::npos);
}

TEST(MbsCmp, ComparesCharacters) {
  EXPECT_EQ(_mbscmp("None", "None"), 0);
  EXPECT_NE(_mbscmp("None", "none"), 0);
  EXPECT_LT(_mbscmp("Even", "Odd"), 0);
  EXPECT_GT(_mbscmp("XonXoff", "Xon"), 0);
  EXPECT_LT(_mbscmp("", "1"), 0);
  EXPECT_EQ(_mbscmp("\xd6\xd0", "\xd6\xd0"), 0);
  EXPECT_LT(_mbscmp("\xd6\xd0", "\xd6\xd1"), 0);
  EXPECT_GT(_mbscmp("\xd6\xd0", "Z"), 0);
  EXPECT_GT(_mbscmp("a\x81", "a"), 0);  // a lead byte at the end is a character of its own
}

}  // namespace
}  // namespace tevra::mbcs
