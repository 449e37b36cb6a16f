/*
 * Parses survey angles from text. ParseDmsDegrees reads a degrees.MMSS form. The two packed
 * parsers read digit strings with degrees, minutes and seconds (or tenths of seconds) in fixed
 * places. ParseAngle picks DMS parsing or a plain decimal by unit, then scales with ToRadians.
 * Each parser returns nullopt for malformed text or for minutes or seconds above 59.
 * NormaliseAngle folds radians into [0, kFullCircle).
 */
#include "survey/angle.h"

#include <cmath>
#include <cstdint>

#include "survey/number.h"

namespace survey {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits only, at most 18 of them so that the value fits; nothing otherwise.
std::optional<std::uint64_t> ParseDigits(std::string_view digits) {
  // An empty view yields 0, which the sub-second digits rely on when the fraction has four or
  // fewer digits.
  if (digits.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// Splits off a leading sign: -1, +1 (for '+' or none).
int TakeSign(std::string_view& text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    const int sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
    return sign;
  }
  return 1;
}

// Past nine digits a fraction of a second is below a nanoradian; keeping more would
// overflow the integer.
constexpr std::size_t kMaxFractionDigits = 9;

}  // namespace

std::optional<double> ParseDmsDegrees(std::string_view text) {
  text = Trim(text);
  const int sign = TakeSign(text);
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view()
                                                            : text.substr(dot + 1);
  // A bare sign or a lone "." is refused; ".5" and "12." pass, with 0 for the empty side.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (whole.size() > 9) return std::nullopt;
  for (const char c : fraction) {
    if (!IsDigit(c)) return std::nullopt;
  }
  const auto degrees = ParseDigits(whole);
  if (!degrees) return std::nullopt;
  // Minutes and seconds are the first two digit pairs of the fraction, padded with
  // zeros on the right: "88.3" is 88°30'00".
  auto pair = [&](std::size_t at) -> std::uint64_t {
    std::uint64_t v = 0;
    for (std::size_t i = at; i < at + 2; ++i)
      v = v * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return v;
  };
  const std::uint64_t minutes = pair(0);
  const std::uint64_t seconds = pair(2);
  if (minutes > 59 || seconds > 59) return std::nullopt;
  // Digits past the fourth are a decimal part of the seconds: "10.30155" gives rest "5" and scale
  // 10, so ticks = ((10*60+30)*60+15)*10+5 = 378155, and 378155/36000 ≈ 10.5043 degrees.
  std::string_view rest = fraction.size() > 4 ? fraction.substr(4) : std::string_view();
  if (rest.size() > kMaxFractionDigits) rest = rest.substr(0, kMaxFractionDigits);
  std::uint64_t scale = 1;
  for (std::size_t i = 0; i < rest.size(); ++i) scale *= 10;
  const std::uint64_t ticks = ((*degrees * 60 + minutes) * 60 + seconds) * scale +
                              *ParseDigits(rest);
  return sign * (static_cast<double>(ticks) / (3600.0 * static_cast<double>(scale)));
}

std::optional<double> ParsePackedDmsTenthsDegrees(std::string_view digits) {
  const int sign = TakeSign(digits);
  if (digits.empty()) return std::nullopt;
  const auto n = ParseDigits(digits);
  if (!n) return std::nullopt;
  // The last three digits are seconds in tenths: 1234567 gives 12 degrees, 34 minutes and 567
  // tenths (56.7 s), so total = (12*60+34)*600+567 = 452967, over 36000.
  const std::uint64_t minutes = (*n / 1000) % 100;
  const std::uint64_t tenths = *n % 1000;
  if (minutes > 59 || tenths >= 600) return std::nullopt;
  const std::uint64_t total = (*n / 100000 * 60 + minutes) * 600 + tenths;
  return sign * (static_cast<double>(total) / 36000.0);
}

std::optional<double> ParsePackedDmsDegrees(std::string_view digits) {
  const int sign = TakeSign(digits);
  if (digits.empty()) return std::nullopt;
  const auto n = ParseDigits(digits);
  if (!n) return std::nullopt;
  // Degrees sit above the last four digits: 1234530 reads as 123 degrees, 45 minutes, 30 seconds.
  const std::uint64_t minutes = (*n / 100) % 100;
  const std::uint64_t seconds = *n % 100;
  if (minutes > 59 || seconds > 59) return std::nullopt;
  const std::uint64_t total = (*n / 10000 * 60 + minutes) * 60 + seconds;
  return sign * (static_cast<double>(total) / 3600.0);
}

double ToRadians(double value, AngleUnit unit) {
  switch (unit) {
    case AngleUnit::Gon:
      return value * kPi / 200.0;
    case AngleUnit::Mil:
      return value * kPi / 3200.0;
    case AngleUnit::Degrees:
    case AngleUnit::DmsText:
      break;
  }
  // A DmsText value arriving here is taken as decimal degrees, the form ParseDmsDegrees returns.
  return value * kPi / 180.0;
}

std::optional<double> ParseAngle(std::string_view text, AngleUnit unit) {
  if (unit == AngleUnit::DmsText) {
    const auto degrees = ParseDmsDegrees(text);
    if (!degrees) return std::nullopt;
    return ToRadians(*degrees, AngleUnit::Degrees);
  }
  const auto value = ParseAnyDecimal(text);
  if (!value) return std::nullopt;
  return ToRadians(*value, unit);
}

double NormaliseAngle(double radians) {
  // NaN and infinities give 0 rather than passing through fmod.
  if (!std::isfinite(radians)) return 0;
  double a = std::fmod(radians, kFullCircle);
  if (a < 0) a += kFullCircle;
  // fmod of a value just below zero can round back up to the full circle.
  if (a >= kFullCircle) a = 0;
  return a;
}

}  // namespace survey
