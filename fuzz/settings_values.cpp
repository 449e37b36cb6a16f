// The two readings of a stored text: trimming never grows it and leaves no leading
// space and no trailing space or LF; the decimal value equals a 64-bit reading kept
// to its low 32 bits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "settings/comm_settings.h"

namespace {

std::int32_t ReferenceDecimal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    value = value * 10 + std::uint64_t(text[i++] - '0');
  if (negative) value = 0 - value;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFFu));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The store hands these over as zero-terminated texts: stop at the first zero.
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();

  std::string trimmed = text;
  tevra::TrimValue(trimmed.data());
  const std::size_t length = std::strlen(trimmed.c_str());
  FUZZ_CHECK(length <= text.size());
  if (length > 0) {
    FUZZ_CHECK(trimmed[0] != ' ');
    FUZZ_CHECK(trimmed[length - 1] != ' ' && trimmed[length - 1] != '\n');
  }
  // Only spaces in front and spaces and LFs behind are taken away.
  const bool blankOnly = text.find_first_not_of(" \n") == std::string::npos;
  FUZZ_CHECK((length == 0) == blankOnly);
  if (!blankOnly) {
    const std::size_t lead = text.find_first_not_of(' ');
    FUZZ_CHECK(text.compare(lead, length, trimmed.c_str()) == 0);
    FUZZ_CHECK(text.find_first_not_of(" \n", lead + length) == std::string::npos);
  }

  FUZZ_CHECK(tevra::DecimalValue(text.c_str()) == ReferenceDecimal(text));
  return 0;
}
