#pragma once
// Angles are parsed at the edge into radians; nothing in the middle of the arithmetic
// sees degrees, gon or DMS text. DMS text is parsed as digits, never through a double:
// "10.2900" through a double is 10°29'40", not 10°29'00".
#include <optional>
#include <string_view>

namespace survey {

enum class AngleUnit { Gon, Degrees, DmsText, Mil };

// "ddd.mmss[fraction of a second]" with an optional sign; nothing when minutes or
// seconds exceed 59 or any character is not a digit (besides one '.' and the sign).
// Degrees.
std::optional<double> ParseDmsDegrees(std::string_view text);

// Packed forms: GSI unit 4 "dddmmsst" (tenths of a second) and 7-digit "dddmmss".
std::optional<double> ParsePackedDmsTenthsDegrees(std::string_view digits);
std::optional<double> ParsePackedDmsDegrees(std::string_view digits);

// A value in `unit` (a decimal text, or DMS text for DmsText) as radians.
std::optional<double> ParseAngle(std::string_view text, AngleUnit unit);
double ToRadians(double value, AngleUnit unit);  // not for DmsText

constexpr double kPi = 3.14159265358979323846;
constexpr double kFullCircle = 2 * kPi;

// Into [0, 2π).
double NormaliseAngle(double radians);

}  // namespace survey
