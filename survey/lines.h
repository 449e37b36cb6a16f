#pragma once
// Input is bytes. Lines end at CR LF, LF or a lone CR; a Ctrl-Z byte ends the data.
// Blank lines count for line numbers.
#include <string_view>

namespace survey {

class LineCursor {
 public:
  explicit LineCursor(std::string_view input);
  // The next line without its end, and its number from 1; false at the end.
  bool Next(std::string_view& line, long& number);

 private:
  std::string_view rest_;
  long number_ = 0;
};

}  // namespace survey
