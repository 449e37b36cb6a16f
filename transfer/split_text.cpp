#include <cstddef>
#include <string>
#include <vector>

#include "platform/mbcs/mbcs_string.h"
#include "transfer/transfer.h"

namespace tevra {

// The search walks the text character by character in code page 936, so an LF is never
// taken from inside a character (only a stray lead byte right before it swallows it).
void SplitText(std::vector<std::string>& pieces, std::string text, std::string separator) {
  pieces.clear();
  if (text.empty() || separator.empty()) {
    if (!text.empty()) pieces.push_back(std::move(text));
    return;
  }
  std::size_t start = 0;
  for (std::size_t found = mbcs::FindCharwise(text, separator, start); found != std::string::npos;
       found = mbcs::FindCharwise(text, separator, start)) {
    pieces.push_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  pieces.push_back(text.substr(start));
}

}  // namespace tevra
