#include "survey/writers/fixed_text.h"

#include <cmath>

#include "survey/number.h"

namespace survey {

std::optional<std::uint64_t> ScaledMagnitude(double value, int decimals, std::size_t digits) {
  // Beyond this, the digits would not fit 64 bits, nor any instrument's field.
  if (!std::isfinite(value) || std::fabs(value) * std::pow(10.0, decimals) >= 1e19 || digits > 19)
    return std::nullopt;
  // The digits of the decimal text, so that a field rounds as every other writer does.
  std::uint64_t scaled = 0;
  std::size_t count = 0;
  for (const char c : FormatFixed(std::fabs(value), decimals)) {
    if (c == '.' || (count == 0 && c == '0')) continue;
    if (++count > digits) return std::nullopt;
    scaled = scaled * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return scaled;
}

bool IsPrintableAscii(std::string_view text, bool innerBlanks) {
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) return false;
  for (unsigned char c : text) {
    if (c == ' ' && innerBlanks) continue;
    if (c < '!' || c > '~') return false;
  }
  return true;
}

}  // namespace survey
