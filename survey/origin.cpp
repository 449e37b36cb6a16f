/*
 * Converts between the station-origin text the user types and an Xyz. ParseOrigin splits the text
 * at commas into two or three fields, each checked by ParseDecimal's limits. FormatOrigin writes
 * back a text that ParseOrigin accepts.
 */
#include "survey/origin.h"

#include "survey/number.h"

namespace survey {

std::optional<Xyz> ParseOrigin(std::string_view text) {
  std::string_view fields[3];
  std::size_t count = 0;
  while (true) {
    // A fourth field ends the parse: "1,2,3,4" is nothing. "1,2," gives a blank third field, so h
    // stays unknown, while "1" alone is nothing.
    if (count == 3) return std::nullopt;
    const std::size_t comma = text.find(',');
    fields[count++] = text.substr(0, comma);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (count < 2) return std::nullopt;
  const auto e = ParseDecimal(fields[0]);
  const auto n = ParseDecimal(fields[1]);
  if (!e || !n) return std::nullopt;
  Xyz origin{*e, *n, std::nullopt};
  if (count == 3 && !Trim(fields[2]).empty()) {
    origin.h = ParseDecimal(fields[2]);
    if (!origin.h) return std::nullopt;
  }
  return origin;
}

namespace {
// 4 decimals without the zeros that say nothing: "0", "512.3".
std::string Short(double value) {
  std::string text = FormatFixed(value, 4);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}
}  // namespace

std::string FormatOrigin(const Xyz& origin) {
  std::string text = Short(origin.e) + ',' + Short(origin.n);
  if (origin.h) text += ',' + Short(*origin.h);
  return text;
}

}  // namespace survey
