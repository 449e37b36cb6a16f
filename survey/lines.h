#pragma once
// Input is bytes. Lines end at CR LF, LF or a lone CR; a Ctrl-Z byte ends the data.
// Blank lines count for line numbers.
#include <cstddef>
#include <string_view>

namespace survey {

// How many times `byte` occurs in `text`, found by memchr: readers size their point
// vectors from a count of line ends or commas before a pass over a large input.
std::size_t CountByte(std::string_view text, char byte);

class LineCursor {
 public:
  explicit LineCursor(std::string_view input);
  // The next line without its end, and its number from 1; false at the end.
  bool Next(std::string_view& line, long& number);

 private:
  std::string_view rest_;
  long number_ = 0;
  // The next CR and the next LF at or after rest_, each found by one memchr that runs
  // ahead until it is passed: every byte is looked at about twice in all, in large
  // steps, instead of once a byte in a loop.
  const char* nextCr_ = nullptr;
  const char* nextLf_ = nullptr;
};

}  // namespace survey
