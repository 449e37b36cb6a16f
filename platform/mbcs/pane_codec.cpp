#include "platform/mbcs/pane_codec.h"

#include "platform/mbcs/cp936_table.h"
#include "platform/mbcs/mbcs_string.h"

namespace tevra::mbcs {
namespace {

constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kLineSeparator = 0x2028;

// Control bytes other than TAB would be invisible or be taken by the editor as layout.
bool ShownAsStandIn(unsigned char byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7F; }

}  // namespace

QChar StandInFor(unsigned char byte) {
  if (byte < 0x20) return QChar(char16_t(0x2400 + byte));
  if (byte == 0x7F) return QChar(char16_t(0x2421));
  // Bytes reaching here are 0x80..0xFF, e.g. 0x80 gives U+2880, which is why StandInByte accepts
  // only the upper half of the block.
  return QChar(char16_t(0x2800 + byte));
}

int StandInByte(QChar ch) {
  const char16_t u = ch.unicode();
  if (u >= 0x2400 && u < 0x2420) return u - 0x2400;
  if (u == 0x2421) return 0x7F;
  // Of the Braille block only the cells of bytes 0x80..0xFF are stand-ins.
  if (u >= 0x2880 && u <= 0x28FF) return u - 0x2800;
  return -1;
}

// The table is asked for only when a byte or character beyond ASCII turns up, so an
// empty or plain-ASCII document never pays for building it (start-up opens one).
QString BytesToPane(std::string_view bytes) {
  QString text;
  // Each byte yields at most one UTF-16 unit, so this is enough room; the text is cut to the units
  // actually written.
  text.resize(static_cast<qsizetype>(bytes.size()));
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  char16_t* const begin = out;
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
      *out++ = u'\n';
      ++i;
    } else if (ShownAsStandIn(byte)) {
      *out++ = StandInFor(byte).unicode();
    } else if (byte < 0x80) {
      *out++ = byte;
    } else if (char16_t pair = i + 1 < n ? Cp936Table::Get().DecodePair(
                                               byte, static_cast<unsigned char>(bytes[i + 1]))
                                         : 0) {
      *out++ = pair;
      // The trail byte is consumed; a lead byte whose pair is no character is tried alone, and the
      // byte after it is read afresh.
      ++i;
    } else if (char16_t single = Cp936Table::Get().DecodeHighByte(byte)) {
      *out++ = single;
    } else {
      *out++ = StandInFor(byte).unicode();
    }
  }
  text.truncate(out - begin);
  return text;
}

std::string PaneToBytes(QStringView text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
  for (QChar qc : text) {
    const char16_t ch = qc.unicode();
    // Both become CR LF, the pair that BytesToPane turned into a newline.
    if (ch == u'\n' || ch == kParagraphSeparator) {
      bytes += "\r\n";
    } else if (const std::uint16_t code = ch < 0x80 ? ch : Cp936Table::Get().Encode(ch);
               code != 0 || ch == 0) {
      // A code above 0xFF is lead * 256 + trail, e.g. 0x8140 writes 0x81 then 0x40; a zero
      // character passes as one zero byte because Encode's 0 otherwise means no bytes.
      if (code > 0xFF) bytes += static_cast<char>(code >> 8);
      bytes += static_cast<char>(code & 0xFF);
    } else if (const int byte = StandInByte(qc); byte >= 0) {
      bytes += static_cast<char>(byte);
    } else {
      bytes += '?';
    }
  }
  return bytes;
}

QString ReplaceUnencodable(QStringView text) {
  QString fit;
  fit.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar qc = text[i];
    const char16_t ch = qc.unicode();
    if (ch == u'\r') {
      // CR LF and a lone CR both become one newline.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      fit += u'\n';
    } else if (ch == u'\n' || ch == kLineSeparator || ch == kParagraphSeparator) {
      fit += u'\n';
    } else if (ch < 0x80 && ShownAsStandIn(static_cast<unsigned char>(ch))) {
      fit += StandInFor(static_cast<unsigned char>(ch));
    } else if (ch < 0x80 || Cp936Table::Get().Encode(ch) != 0) {
      fit += qc;
    } else {
      // A surrogate pair is one character beyond the table and becomes a single '?'.
      if (qc.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
      fit += u'?';
    }
  }
  return fit;
}

std::size_t PaneCharBytes(QChar qc) {
  const char16_t ch = qc.unicode();
  if (ch == u'\n' || ch == kParagraphSeparator) return 2;
  if (ch < 0x80) return 1;
  return Cp936Table::Get().Encode(ch) > 0xFF ? 2 : 1;
}

}  // namespace tevra::mbcs
