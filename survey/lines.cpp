#include "survey/lines.h"

#include <algorithm>
#include <cstring>

namespace survey {
namespace {

// The first `c` in [from, end), or end.
const char* Find(const char* from, const char* end, char c) {
  const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return found ? static_cast<const char*>(found) : end;
}

}  // namespace

std::size_t CountByte(std::string_view text, char byte) {
  std::size_t count = 0;
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at != end; ++at) {
    at = Find(at, end, byte);
    if (at == end) break;
    ++count;
  }
  return count;
}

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
  if (!nextCr_ || nextCr_ < begin) nextCr_ = Find(begin, end, '\r');
  if (!nextLf_ || nextLf_ < begin) nextLf_ = Find(begin, end, '\n');
  const char* p = std::min(nextCr_, nextLf_);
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
