#include <cstdint>

#include "settings/comm_settings.h"

namespace tevra {

// The C library leaves overflow undefined; we keep the digits' value modulo 2^32 so a
// stored number text out of range still gives a well-defined (wrapped) result.
std::int32_t DecimalValue(const char* text) {
  if (text == nullptr) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  // White space as the "C" locale knows it: space, \t, \n, \v, \f, \r.
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  std::uint32_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    ++p;
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace tevra
