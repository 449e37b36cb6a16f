#pragma once
// What the upload writers share: numbers as whole digits of a fixed number of decimals, and the
// character rules the instruments put on names and codes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "survey/format.h"

namespace survey {

// |value| × 10^decimals rounded as FormatFixed rounds (half away from zero on the decimal
// digits), or nothing when it is not finite or beyond `largest`.
std::optional<std::uint64_t> ScaledMagnitude(double value, int decimals, double largest);

// Printable ASCII ('!' to '~'), with blanks allowed inside when `innerBlanks`; no blank at
// either end either way.
bool IsPrintableAscii(std::string_view text, bool innerBlanks);

// Why the point's name or code does not fit a target that takes at most `longest` bytes
// of each, and only texts that `fits` accepts (an empty code always fits); nothing when
// both fit.
template <typename Fits>
std::optional<MisfitReason> TextMisfit(const Point& point, std::size_t longest, Fits fits) {
  if (point.name.empty()) return MisfitReason::NameEmpty;
  if (point.name.size() > longest) return MisfitReason::NameTooLong;
  if (!fits(point.name)) return MisfitReason::NameCharacters;
  if (point.code.size() > longest) return MisfitReason::CodeTooLong;
  if (!point.code.empty() && !fits(point.code)) return MisfitReason::CodeCharacters;
  return std::nullopt;
}

// The printable-ASCII rule with blanks inside, which most instruments take.
inline bool IsAsciiText(std::string_view text) { return IsPrintableAscii(text, true); }

}  // namespace survey
