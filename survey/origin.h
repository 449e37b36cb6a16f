#pragma once
// Where a station with unknown coordinates sits, as the user types it: "E,N,H", or
// "E,N," and "E,N" when heights measured from such a station should stay unknown. The
// command line and the window take the same texts through these two functions.
#include <optional>
#include <string>
#include <string_view>

#include "survey/reduction.h"

namespace survey {

// Nothing for any other text (a missing or extra field, a field that is no number).
std::optional<Xyz> ParseOrigin(std::string_view text);
// The text that ParseOrigin reads back as `origin`: 4 decimals without trailing zeros,
// "E,N" when it has no height.
std::string FormatOrigin(const Xyz& origin);

}  // namespace survey
