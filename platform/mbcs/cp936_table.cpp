#include "platform/mbcs/cp936_table.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdlib>

namespace tevra::mbcs {
namespace {

// Characters that may not stand for bytes in the pane, because the editor would not
// keep them as they are (line and paragraph separators, the editor's frame marks,
// surrogate halves, the replacement character) or because they are the pane's own
// stand-ins (Control Pictures, Braille Patterns).
bool Unusable(char16_t ch) {
  return ch < 0x80 || (ch >= 0xD800 && ch <= 0xDFFF) || ch == 0xFFFD || ch == 0x2028 ||
         ch == 0x2029 || (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch >= 0x2400 && ch <= 0x243F) ||
         (ch >= 0x2800 && ch <= 0x28FF);
}

// The one character that bytes decode to and that encodes back to the same bytes; 0
// when there is none.
char16_t RoundTrip(const char* bytes, qsizetype size) {
  QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
  const QString text = decoder(QByteArrayView(bytes, size));
  if (decoder.hasError() || text.size() != 1) return 0;
  const char16_t ch = text.front().unicode();
  if (Unusable(ch)) return 0;
  QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
  const QByteArray back = encoder(text);
  if (encoder.hasError() || back != QByteArrayView(bytes, size)) return 0;
  return ch;
}

}  // namespace

const Cp936Table& Cp936Table::Get() {
  static const Cp936Table table;
  return table;
}

Cp936Table::Cp936Table() {
  if (!QStringDecoder("GBK").isValid()) {
    // Without the codec no byte could be shown faithfully; refuse to run rather than
    // corrupt documents.
    std::abort();
  }
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char single = static_cast<char>(byte);
    const char16_t ch = RoundTrip(&single, 1);
    high_[byte - 0x80] = ch;
    if (ch) encode_[ch] = static_cast<std::uint16_t>(byte);
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const char16_t ch = RoundTrip(pair, 2);
      if (!ch || encode_[ch]) continue;  // a character keeps the first bytes that gave it
      pairs_[(lead - 0x81) * kTrails + (trail - 0x40)] = ch;
      encode_[ch] = static_cast<std::uint16_t>(lead * 256 + trail);
    }
  }
}

}  // namespace tevra::mbcs
