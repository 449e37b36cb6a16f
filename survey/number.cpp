#include "survey/number.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace survey {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view Trim(std::string_view text) {
  // Pointers rather than remove_prefix: fixed-column records pad every field with
  // blanks, and readers trim each field of a million records.
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && IsBlank(*begin)) ++begin;
  while (end != begin && IsBlank(end[-1])) --end;
  return {begin, static_cast<std::size_t>(end - begin)};
}

std::optional<double> ParseDecimal(std::string_view text) {
  const std::optional<double> value = ParseAnyDecimal(text);
  if (value && !PlausibleLength(*value)) return std::nullopt;
  return value;
}

std::optional<double> ParseAnyDecimal(std::string_view text) {
  // from_chars takes no '+' and would take exponents, "inf" and "nan": check the shape
  // ourselves so that only sign, digits and one point pass. The same pass gathers the
  // digits for the fast path below; readers call this for every number of a
  // million-line file, so it walks pointers in two tight loops.
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && IsBlank(*p)) ++p;
  while (end != p && IsBlank(end[-1])) --end;
  const char* sign = p;
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '+' || *p == '-')) ++p;
  std::uint64_t mantissa = 0;  // wraps past 19 digits, where it is not used
  const char* q = p;
  for (; q != end && IsDigit(*q); ++q) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
  const auto whole = static_cast<std::size_t>(q - p);
  std::size_t decimals = 0;
  if (q != end && *q == '.') {
    const char* fraction = ++q;
    for (; q != end && IsDigit(*q); ++q) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    decimals = static_cast<std::size_t>(q - fraction);
  }
  const std::size_t digits = whole + decimals;
  if (q != end || digits == 0) return std::nullopt;
  // The common field, up to 15 significant digits: its digits as an integer and a power
  // of ten are both exact doubles, so one division rounds correctly (Clinger's fast
  // path), many times faster than the general conversion below.
  if (digits <= 15) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double magnitude = static_cast<double>(mantissa) / kPowers[decimals];
    return negative ? -magnitude : magnitude;
  }
  // from_chars takes the '-' but not a '+'.
  const char* from = negative ? sign : p;
  double value = 0;
  const auto [stop, error] = std::from_chars(from, end, value, std::chars_format::fixed);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace survey

namespace survey {

namespace {

// The common case without the shortest text: `value` scaled to an integer of at most 15
// digits, rounded half away from zero. That rounding can differ from rounding the
// shortest text only where the scaled value lies next to a half (2.00005 is stored as
// 2.0000499999...); there, and for large values, the caller takes the exact way. The
// scaling's error is below |scaled| * 2^-52, far inside the margin kept from a half.
bool AppendFixedFast(std::string& out, double value, int decimals) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (decimals > 8) return false;
  const double scaled = std::fabs(value) * kPowers[decimals];
  if (!(scaled < 1e15)) return false;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-6 + scaled * 1e-15) return false;
  auto digits = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  char text[32];
  char* at = text + sizeof text;
  for (int i = 0; i < decimals; ++i, digits /= 10) *--at = static_cast<char>('0' + digits % 10);
  if (decimals > 0) *--at = '.';
  do {
    *--at = static_cast<char>('0' + digits % 10);
    digits /= 10;
  } while (digits != 0);
  // "-0.0000" is never written: a value that rounds to zero has no sign.
  bool zero = true;
  for (const char* c = at; c != text + sizeof text && zero; ++c) zero = *c == '0' || *c == '.';
  if (value < 0 && !zero) out += '-';
  out.append(at, static_cast<std::size_t>(text + sizeof text - at));
  return true;
}

}  // namespace

void AppendFixed(std::string& out, double value, int decimals) {
  // No text stands for a value that is not a number: "nan" in a file reads back as
  // nothing. Writers refuse such points before they get here.
  if (!std::isfinite(value)) return;
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  if (AppendFixedFast(out, value, decimals)) return;
  // The shortest text that reads back as `value`, in plain fixed notation: at most 309
  // whole digits, or 17 significant digits after 307 zeros.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return;
  std::string_view shortest(text, static_cast<std::size_t>(result.ptr - text));
  const bool negative = !shortest.empty() && shortest.front() == '-';
  if (negative) shortest.remove_prefix(1);
  const std::size_t dot = shortest.find('.');
  const std::string_view whole = shortest.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view()
                                                                  : shortest.substr(dot + 1);

  // The digits kept, as one run without the point, then rounded on the first digit
  // dropped: 5 or more rounds the magnitude up, which is half away from zero.
  char digits[sizeof text + 32];
  std::size_t count = 0;
  for (const char c : whole) digits[count++] = c;
  for (int i = 0; i < decimals; ++i) {
    digits[count++] = static_cast<std::size_t>(i) < fraction.size() ? fraction[i] : '0';
  }
  bool carry = static_cast<std::size_t>(decimals) < fraction.size() && fraction[decimals] >= '5';
  for (std::size_t i = count; carry && i > 0; --i) {
    if (digits[i - 1] == '9') {
      digits[i - 1] = '0';
    } else {
      ++digits[i - 1];
      carry = false;
    }
  }
  bool zero = !carry;
  for (std::size_t i = 0; i < count && zero; ++i) zero = digits[i] == '0';
  if (negative && !zero) out += '-';
  if (carry) out += '1';
  const std::size_t wholeCount = count - static_cast<std::size_t>(decimals);
  out.append(digits, wholeCount);
  if (decimals > 0) {
    out += '.';
    out.append(digits + wholeCount, static_cast<std::size_t>(decimals));
  }
}

std::string FormatFixed(double value, int decimals) {
  std::string out;
  AppendFixed(out, value, decimals);
  return out;
}

void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace survey
