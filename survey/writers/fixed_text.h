#pragma once
// What the writers share: which values any target takes, numbers as whole digits of a
// fixed number of decimals, and the character rules the instruments put on names and codes.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "survey/format.h"

namespace survey {

// No survey has a coordinate or height of 10^10 or more: such a value, or one that is not
// a number at all, comes from damage or an overflowing reduction, and no writer puts it in
// a file (a CSV or DXF would otherwise hold "nan" or digits that were never measured).
constexpr double kLargestValue = 1e10;

inline bool IsPlausibleValue(double value) {
  return std::isfinite(value) && std::fabs(value) < kLargestValue;
}

// ValueTooLarge when a coordinate or the height is not plausible; nothing otherwise.
inline std::optional<MisfitReason> ValueMisfit(const Point& point) {
  if (!IsPlausibleValue(point.e) || !IsPlausibleValue(point.n) ||
      (point.h && !IsPlausibleValue(*point.h)))
    return MisfitReason::ValueTooLarge;
  return std::nullopt;
}

// |value| × 10^decimals rounded as FormatFixed rounds (half away from zero on the decimal
// digits), or nothing when it is not finite or needs more than `digits` digits (at most
// 19). Counted on the digits themselves: a double cannot tell 9999999999999999 from 10^16.
std::optional<std::uint64_t> ScaledMagnitude(double value, int decimals, std::size_t digits);

// Printable ASCII ('!' to '~'), with blanks allowed inside when `innerBlanks`; no blank at
// either end either way.
bool IsPrintableAscii(std::string_view text, bool innerBlanks);

// Why the point does not fit a target that takes at most `longest` bytes of name and
// code, and only texts that `fits` accepts (an empty code always fits): an implausible
// value first, then the texts; nothing when it fits.
template <typename Fits>
std::optional<MisfitReason> TextMisfit(const Point& point, std::size_t longest, Fits fits) {
  if (const auto value = ValueMisfit(point)) return value;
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
