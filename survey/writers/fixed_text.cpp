#include "survey/writers/fixed_text.h"

#include <cmath>
#include <cstdio>

namespace survey {

std::optional<std::uint64_t> ScaledMagnitude(double value, int decimals, double largest) {
  if (!std::isfinite(value)) return std::nullopt;
  double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
  if (scaled > largest) return std::nullopt;
  return static_cast<std::uint64_t>(scaled);
}

std::string FixedText(double value, int decimals) {
  std::optional<std::uint64_t> scaled = ScaledMagnitude(value, decimals, 9e18);
  if (!scaled) {
    // Beyond 64-bit integers: no instrument field holds such a number, but say it fully.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
  }
  std::uint64_t unit = 1;
  for (int k = 0; k < decimals; ++k) unit *= 10;
  std::string text = (value < 0 && *scaled != 0) ? "-" : "";
  text += std::to_string(*scaled / unit);
  if (decimals > 0) {
    std::string fraction = std::to_string(*scaled % unit);
    text += '.';
    text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += fraction;
  }
  return text;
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
