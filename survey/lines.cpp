#include "survey/lines.h"

#include <cstring>

namespace survey {

LineCursor::LineCursor(std::string_view input) : rest_(input) {
  // Old DOS transfer programs end the data with Ctrl-Z; anything after it is padding.
  if (const void* eof = std::memchr(rest_.data(), 0x1A, rest_.size())) {
    rest_ = rest_.substr(0, static_cast<const char*>(eof) - rest_.data());
  }
}

bool LineCursor::Next(std::string_view& line, long& number) {
  if (rest_.empty()) return false;
  const char* begin = rest_.data();
  const char* end = begin + rest_.size();
  const char* p = begin;
  while (p != end && *p != '\n' && *p != '\r') ++p;
  line = std::string_view(begin, static_cast<std::size_t>(p - begin));
  if (p != end) {
    // CR LF is one line end; a lone CR or a lone LF is one each.
    if (*p == '\r' && p + 1 != end && p[1] == '\n') ++p;
    ++p;
  }
  rest_ = std::string_view(p, static_cast<std::size_t>(end - p));
  number = ++number_;
  return true;
}

}  // namespace survey
