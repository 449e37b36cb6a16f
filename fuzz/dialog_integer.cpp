// The integer an edit field yields, against a plain reading of the rule: the first 31
// characters, blanks, an optional sign, digits, blanks; out of range gives the nearest
// bound; a zero only when written with a leading "0".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <QString>

#include "fuzz_check.h"
#include "platform/ui/dialog_data_exchange.h"

namespace {

std::optional<std::int32_t> Reference(const QString& whole) {
  const std::u16string text = whole.left(31).toStdU16String();
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  };
  blanks();
  const std::size_t first = i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::string digits;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') digits += char(text[i++]);
  blanks();
  if (i != text.size()) return std::nullopt;

  // Compare as decimal texts: no arithmetic that could overflow.
  const std::size_t nonZero = digits.find_first_not_of('0');
  const std::string magnitude = nonZero == std::string::npos ? "" : digits.substr(nonZero);
  if (magnitude.empty()) {
    if (first == text.size() || text[first] != u'0') return std::nullopt;
    return 0;
  }
  const std::string bound = negative ? "2147483648" : "2147483647";
  const bool beyond = magnitude.size() > bound.size() ||
                      (magnitude.size() == bound.size() && magnitude > bound);
  if (beyond) return negative ? INT32_MIN : INT32_MAX;
  const long long value = std::stoll(magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input as UTF-16 code units, so that any character (and half pairs) can occur.
  QString text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text += QChar(char16_t(data[i] | data[i + 1] << 8));
  FUZZ_CHECK(tevra::ParseDialogInteger(text) == Reference(text));
  return 0;
}
