#pragma once
// Character-wise search and comparison of zero-terminated code page 936 strings: a
// lead byte (0x81..0xFE) and the byte after it are one character.
#include <cstddef>
#include <string_view>

namespace tevra::mbcs {

inline bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// The first occurrence of sub in str that starts on a character boundary, or nullptr.
// An empty sub is found at the start of str.
unsigned char* _mbsstr(const unsigned char* str, const unsigned char* sub);
const char* _mbsstr(const char* str, const char* sub);

// Compares character by character, a double-byte character as lead * 256 + trail.
// Negative, zero or positive like strcmp.
int _mbscmp(const unsigned char* a, const unsigned char* b);
int _mbscmp(const char* a, const char* b);

// The same search over a view that may hold zero bytes: the offset of the first match
// on a character boundary at or after from, or npos.
std::size_t FindCharwise(std::string_view text, std::string_view sub, std::size_t from = 0);

}  // namespace tevra::mbcs
