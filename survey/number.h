#pragma once
// Numeric and text fields as every reader takes them.
#include <optional>
#include <string>
#include <string_view>

namespace survey {

// No survey has a coordinate, distance or height of 10^10 or more in any unit: a field
// that large is a damaged record (digits run together on a broken line, a wrong column),
// and numbers past it would lose digits on the way through a double.
inline constexpr double kLengthLimit = 1e10;
// Below kLengthLimit in magnitude, and finite.
inline bool PlausibleLength(double value) { return value < kLengthLimit && value > -kLengthLimit; }

// Optional sign, digits, optional '.' and digits (blanks around are trimmed); anything
// else is nothing: the record is damaged. For coordinates, distances and heights: a
// magnitude of kLengthLimit or more is nothing too.
std::optional<double> ParseDecimal(std::string_view text);
// The same shape without a limit, for angles.
std::optional<double> ParseAnyDecimal(std::string_view text);

// The field with leading and trailing blanks (space, tab) removed.
std::string_view Trim(std::string_view text);

// `value` with exactly `decimals` digits after the point, rounded half away from zero on
// the decimal digits of its shortest exact text (so 2.00005 to 4 places is 2.0001, not
// 2.0000 as rounding the binary value would give); never "-0". Appended to `out`, so a
// writer's loop allocates nothing per number. A value that is not finite appends nothing
// (never "nan"): writers keep such points out of their files beforehand.
void AppendFixed(std::string& out, double value, int decimals);
std::string FormatFixed(double value, int decimals);

// A text field of a CSV row as RFC 4180 quotes it: in quotes, inner quotes doubled, where
// it holds a comma, a quote, CR or LF; as it is otherwise.
void AppendCsvField(std::string& out, std::string_view field);

}  // namespace survey
