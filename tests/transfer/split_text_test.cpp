// Cutting the text into pieces, character by character in code page 936.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transfer/transfer.h"

namespace tevra {
namespace {

struct SplitCase {
  const char* name;
  std::string text;
  std::string separator;
  std::vector<std::string> pieces;
};

const SplitCase kCases[] = {
    {"Empty", "", "\n", {}},
    {"NoSeparator", "abc", "\n", {"abc"}},
    {"KeepsTheCrBeforeLf", "a\r\nb", "\n", {"a\r", "b"}},
    {"TrailingSeparatorGivesEmptyLastPiece", "a\n", "\n", {"a", ""}},
    {"OnlySeparators", "\n\n", "\n", {"", "", ""}},
    {"MultiByteSeparator", "a\r\nb\r\n", "\r\n", {"a", "b", ""}},
    // A lead byte takes the byte after it along, whatever it is.
    {"LeadByteSwallowsLf", "a\x81\nb\nc", "\n", {"a\x81\nb", "c"}},
    {"LeadByteAtTheEnd", "a\nb\xFE", "\n", {"a", "b\xFE"}},
    {"DoubleByteTextSplitsAtItsLfs", "\xD6\xD0\n\xCE\xC4", "\n", {"\xD6\xD0", "\xCE\xC4"}},
    // The second byte of a character may equal a separator byte that is not LF.
    {"SeparatorNotFoundInsideCharacter",
     "\x81\x41"
     "A",
     "A",
     {"\x81\x41", ""}},
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, Pieces) {
  const SplitCase& c = GetParam();
  std::vector<std::string> pieces = {"left over"};
  SplitText(pieces, c.text, c.separator);
  EXPECT_EQ(pieces, c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Table, Split, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tevra
