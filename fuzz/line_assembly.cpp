// Any byte stream from the instrument made into lines: every CR before the end mark
// completes a line, the lines hold every byte but CR and LF (and a leading LF of the
// session), and placing them where they say gives them all, in order, in the pane.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "transfer/line_assembly.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tevra::LineAssembly lines;
  std::string pane;  // as the pane holds it: SetCaret beyond the end goes to the end
  std::size_t caret = 0;
  std::size_t completed = 0;
  std::size_t taken = 0;
  for (; taken < size; ++taken) {
    const auto step = lines.Take(data[taken]);
    if (step == tevra::LineAssembly::Step::kEndMark) break;
    if (step != tevra::LineAssembly::Step::kLine) continue;
    ++completed;
    const std::string& line = lines.line();
    FUZZ_CHECK(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0);
    FUZZ_CHECK(line.find_first_of("\r\n") == line.size() - 2);
    if (const auto offset = lines.offset()) caret = std::min(*offset, pane.size());
    pane.insert(caret, line);
    caret += line.size();
  }
  FUZZ_CHECK(taken == size || data[taken] == 0x1A);

  // What the lines must hold, read straight off the bytes taken.
  std::string expected;
  std::string pending;
  std::size_t crs = 0;
  for (std::size_t i = 0; i < taken; ++i) {
    const std::uint8_t byte = data[i];
    if (i == 0 && byte == '\n') continue;
    if (byte == '\r') {
      ++crs;
      expected += pending + "\r\n";
      pending.clear();
    } else if (byte != '\n') {
      pending += static_cast<char>(byte);
    }
  }
  FUZZ_CHECK(completed == crs);
  FUZZ_CHECK(pane == expected);
  return 0;
}
