#pragma once
// What the upload writers share: numbers rounded to a fixed number of decimals, and the
// character rules the instruments put on names and codes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace survey {

// |value| × 10^decimals rounded half away from zero, or nothing when it is not finite or
// beyond `largest`.
std::optional<std::uint64_t> ScaledMagnitude(double value, int decimals, double largest);

// The value with `decimals` decimals, rounded half away from zero; never "-0.000".
std::string FixedText(double value, int decimals);

// Printable ASCII ('!' to '~'), with blanks allowed inside when `innerBlanks`; no blank at
// either end either way.
bool IsPrintableAscii(std::string_view text, bool innerBlanks);

}  // namespace survey
