/*
 * Tests TrimValue, which edits a char buffer in place. It first removes spaces from the front,
 * then removes spaces and line feeds from the back. Tabs and carriage returns are kept, whether
 * they sit at the front or at the back.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "settings/comm_settings.h"

namespace tevra {
namespace {

TEST(TrimValue, CutsSpacesInFrontAndSpacesOrLineFeedsBehind) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {"COM2", "COM2"},
      {"  COM2 \n", "COM2"},
      {"COM2\r\n", "COM2\r"},
      {"\tCOM2", "\tCOM2"},
      {"\t COM2", "\t COM2"},
      {" \tCOM2", "\tCOM2"},
      {"   ", ""},
      {"\n\n \n", ""},  // nothing in front is cut, then everything from behind
      {"COM2\t ", "COM2\t"},
      {"COM2 \n \n", "COM2"},
      {"COM 2", "COM 2"},
      {" \xB4\xAE\xBF\xDA \n", "\xB4\xAE\xBF\xDA"},
  };
  // Each case is copied into a zeroed, writable 256-byte buffer, because TrimValue changes the
  // text where it lies.
  for (const auto& c : cases) {
    char buffer[256] = {};
    std::strcpy(buffer, c.text);
    TrimValue(buffer);
    EXPECT_STREQ(buffer, c.trimmed) << '"' << c.text << '"';
  }
}

// The text is one space, 253 x's and a line feed: 255 characters, which together with the zero
// fill the buffer. Both ends must come off.
TEST(TrimValue, WorksOnAFull255CharacterText) {
  char buffer[256];
  std::string text = " " + std::string(253, 'x') + "\n";
  std::strcpy(buffer, text.c_str());
  TrimValue(buffer);
  EXPECT_EQ(std::string(buffer), std::string(253, 'x'));
}

}  // namespace
}  // namespace tevra
