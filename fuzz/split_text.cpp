// Cutting a text into pieces: joined with the separator they give the text back, and
// no piece holds the separator where a character starts.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "transfer/transfer.h"

namespace {

// Whether sep starts at a character boundary of piece: a lead byte 0x81..0xFE takes the
// byte after it along.
bool HoldsSeparatorAtBoundary(const std::string& piece, const std::string& sep) {
  for (std::size_t i = 0; i < piece.size();) {
    if (piece.compare(i, sep.size(), sep) == 0) return true;
    const auto byte = static_cast<unsigned char>(piece[i]);
    i += byte >= 0x81 && byte <= 0xFE ? 2 : 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the separator: LF and CR LF as the upload uses them, or the
  // next one to four bytes of the input.
  std::string separator;
  std::size_t used = 1;
  switch (data[0] % 4) {
    case 0:
      separator = "\n";
      break;
    case 1:
      separator = "\r\n";
      break;
    default: {
      const std::size_t n = std::min<std::size_t>(1 + data[0] / 4 % 4, size - 1);
      separator.assign(reinterpret_cast<const char*>(data) + 1, n);
      used += n;
    }
  }
  const std::string text(reinterpret_cast<const char*>(data) + used, size - used);

  std::vector<std::string> pieces = {"left over"};
  tevra::SplitText(pieces, text, separator);
  if (text.empty()) {
    FUZZ_CHECK(pieces.empty());
    return 0;
  }
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += separator;
    joined += pieces[i];
  }
  FUZZ_CHECK(joined == text);
  // A piece starts on a character boundary of the text when the separator, read
  // character by character, ends on one of its own.
  std::size_t end = 0;
  while (end < separator.size()) {
    const auto byte = static_cast<unsigned char>(separator[end]);
    end += byte >= 0x81 && byte <= 0xFE ? 2 : 1;
  }
  if (end == separator.size()) {
    for (const auto& piece : pieces) FUZZ_CHECK(!HoldsSeparatorAtBoundary(piece, separator));
  }
  return 0;
}
