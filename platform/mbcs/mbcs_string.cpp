/*
 * Walks code page 936 strings one character at a time, stepping two bytes after a lead byte and
 * one otherwise, so a match or comparison never starts on a trail byte. A lead byte just before
 * the end stands alone.
 */
#include "platform/mbcs/mbcs_string.h"

#include <cstring>

namespace tevra::mbcs {
namespace {

// Bytes that the character at p takes. A lead byte pairs with whatever follows it,
// except the end of the string, which no character swallows.
std::size_t CharWidth(const unsigned char* p) { return IsLeadByte(p[0]) && p[1] != 0 ? 2 : 1; }

}  // namespace

unsigned char* _mbsstr(const unsigned char* str, const unsigned char* sub) {
  const std::size_t subLength = std::strlen(reinterpret_cast<const char*>(sub));
  // The match is tried before the end check, so an empty sub matches at str, and a nonempty sub
  // can never match at the terminator.
  for (const unsigned char* p = str;; p += CharWidth(p)) {
    if (std::strncmp(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(sub),
                     subLength) == 0) {
      return const_cast<unsigned char*>(p);
    }
    if (*p == 0) return nullptr;
  }
}

const char* _mbsstr(const char* str, const char* sub) {
  return reinterpret_cast<const char*>(_mbsstr(reinterpret_cast<const unsigned char*>(str),
                                               reinterpret_cast<const unsigned char*>(sub)));
}

int _mbscmp(const unsigned char* a, const unsigned char* b) {
  for (;;) {
    unsigned ca = a[0];
    unsigned cb = b[0];
    // A double-byte character such as 0x81 0x40 counts as 0x8140, above every single byte, so it
    // sorts after all single-byte characters.
    if (IsLeadByte(a[0]) && a[1] != 0) ca = ca * 256 + a[1];
    if (IsLeadByte(b[0]) && b[1] != 0) cb = cb * 256 + b[1];
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
    a += CharWidth(a);
    b += CharWidth(b);
  }
}

int _mbscmp(const char* a, const char* b) {
  return _mbscmp(reinterpret_cast<const unsigned char*>(a),
                 reinterpret_cast<const unsigned char*>(b));
}

std::size_t FindCharwise(std::string_view text, std::string_view sub, std::size_t from) {
  std::size_t i = from;
  // The loop runs with i equal to text.size(), so an empty sub is found at the end; a from beyond
  // the end gives npos.
  while (i <= text.size()) {
    if (text.substr(i, sub.size()) == sub && text.size() - i >= sub.size()) return i;
    if (i == text.size()) break;
    // A lead byte in the last position steps by one, like any single byte.
    const bool pairs = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    i += pairs ? 2 : 1;
  }
  return std::string_view::npos;
}

}  // namespace tevra::mbcs
