#pragma once
// The one way into the readers, for the command and the window alike: the input's bytes
// as the readers take them, the format found when none is named, and the reading.
//
// Bytes stay bytes, except where the input says what it is. A UTF-8 byte order mark
// (Excel's "CSV UTF-8", editors on other systems) declares UTF-8: the mark goes and the
// text becomes GBK bytes like every other input's names, `?` where GBK has no character
// (one NotGbk warning, on the first line that has one). Markup after the mark (XML)
// names its own encoding and is left as it is. UTF-16 text is refused by name: read as
// bytes it would be "no known format", which says nothing of what to do.
#include <string_view>

#include "survey/format.h"

namespace survey {

enum class InputProblem {
  None,
  UnknownFormat,  // no detector is sure enough
  Utf16,          // a UTF-16 byte order mark, or ASCII text with a NUL in every other byte
};

struct InputReading {
  const Format* format = nullptr;  // the reader used; nothing when there is a problem
  InputProblem problem = InputProblem::None;
  ReadResult result;
};

// Reads `bytes` with `format`, or with the format detected when `format` is nothing,
// among the formats that have every trait in `traits` (0: all).
InputReading ReadInput(std::string_view bytes, const Format* format, const ReadOptions& options,
                       unsigned traits = 0);

bool IsUtf16(std::string_view bytes);

}  // namespace survey
