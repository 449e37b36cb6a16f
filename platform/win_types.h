#pragma once
// The integer types that the serial and store services speak in. Kept in one place so
// that platform/comm and platform/registry agree on them.
#include <cstdint>

namespace tevra::win {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

}  // namespace tevra::win
