#include <cstddef>
#include <string>
#include <vector>

#include "transfer/transfer.h"

namespace tevra {
namespace {

constexpr std::size_t kNotFound = std::string::npos;

// Searches character by character in code page 936: a lead byte and whatever follows
// it are stepped over together, so a separator is never found inside a character.
std::size_t FindSeparator(const std::string& text, const std::string& separator,
                          std::size_t start) {
  std::size_t at = start;
  while (at < text.size()) {
    if (text.compare(at, separator.size(), separator) == 0) return at;
    const auto byte = static_cast<unsigned char>(text[at]);
    at += (byte >= 0x81 && byte <= 0xFE) ? 2 : 1;
  }
  return kNotFound;
}

}  // namespace

void SplitText(std::vector<std::string>& pieces, std::string text, std::string separator) {
  pieces.clear();
  if (text.empty() || separator.empty()) {
    if (!text.empty()) pieces.push_back(std::move(text));
    return;
  }
  std::size_t start = 0;
  for (std::size_t found = FindSeparator(text, separator, start); found != kNotFound;
       found = FindSeparator(text, separator, start)) {
    pieces.push_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  pieces.push_back(text.substr(start));
}

}  // namespace tevra
