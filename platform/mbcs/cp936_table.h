#pragma once
// The character set of code page 936, taken once from Qt's GBK codec (ICU) rather
// than typed in: which single bytes and byte pairs are characters, and which
// characters of the Basic Multilingual Plane the code page can hold.
#include <array>
#include <cstdint>

namespace tevra::mbcs {

class Cp936Table {
 public:
  static const Cp936Table& Get();  // built on first use, thread safe

  // The character of a lead/trail pair or of a byte 0x80..0xFF on its own; 0 when the
  // bytes are no character. ASCII is not in the table: it maps to itself.
  char16_t DecodePair(unsigned char lead, unsigned char trail) const {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return 0;
    return pairs_[(lead - 0x81) * kTrails + (trail - 0x40)];
  }
  char16_t DecodeHighByte(unsigned char byte) const {
    return byte >= 0x80 ? high_[byte - 0x80] : 0;
  }

  // The bytes of a character: 0 when the code page cannot hold it, below 0x100 for a
  // single byte, otherwise lead * 256 + trail. Characters below 0x80 are themselves.
  std::uint16_t Encode(char16_t ch) const { return ch < 0x80 ? ch : encode_[ch]; }

 private:
  static constexpr int kLeads = 0xFE - 0x81 + 1;
  static constexpr int kTrails = 0xFE - 0x40 + 1;
  Cp936Table();

  std::array<char16_t, kLeads * kTrails> pairs_{};
  std::array<char16_t, 0x80> high_{};
  std::array<std::uint16_t, 0x10000> encode_{};
};

}  // namespace tevra::mbcs
