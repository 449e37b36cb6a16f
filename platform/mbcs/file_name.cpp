#include "platform/mbcs/file_name.h"

#include <QDir>
#include <QList>
#include <QStringDecoder>

namespace tevra {
namespace {

constexpr char16_t kFirstStandIn = 0xDC80;  // stands for byte 0x80; 0xDCFF for 0xFF

// A stand-in is a low surrogate in the range without a high one before it.
bool IsStandInAt(const QString& name, qsizetype i) {
  const char16_t c = name[i].unicode();
  return c >= kFirstStandIn && c <= 0xDCFF && !(i > 0 && name[i - 1].isHighSurrogate());
}

// What a code page 936 decoder gives for bytes that have no character (0x80 and 0xFF
// alone become private-use characters) tells a reader nothing.
bool ReadsAsText(const QString& text) {
  for (QChar c : text) {
    if (c == QChar::ReplacementCharacter || (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF))
      return false;
  }
  return true;
}

// The length of the well-formed UTF-8 sequence at bytes[at] (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0.
int Utf8SequenceAt(const QByteArray& bytes, qsizetype at) {
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (int i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

}  // namespace

QString FileNameFromBytes(const QByteArray& bytes) {
  QString name;
  name.reserve(bytes.size());
  for (qsizetype at = 0; at < bytes.size();) {
    const int length = Utf8SequenceAt(bytes, at);
    if (length == 0) {
      name.append(QChar(char16_t(kFirstStandIn + static_cast<unsigned char>(bytes[at]) - 0x80)));
      ++at;
    } else {
      name.append(QString::fromUtf8(bytes.constData() + at, length));
      at += length;
    }
  }
  return name;
}

QByteArray FileNameBytes(const QString& name) {
  QByteArray bytes;
  bytes.reserve(name.size());
  qsizetype from = 0;  // start of the text not yet converted
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (!IsStandInAt(name, i)) continue;
    bytes += QStringView(name).sliced(from, i - from).toUtf8();
    bytes += static_cast<char>(name[i].unicode() - kFirstStandIn + 0x80);
    from = i + 1;
  }
  bytes += QStringView(name).sliced(from).toUtf8();
  return bytes;
}

QString AbsoluteFileName(const QString& name) {
  return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

QString ShownFileName(const QString& name) {
  QList<qsizetype> standIns;
  for (qsizetype i = 0; i < name.size(); ++i)
    if (IsStandInAt(name, i)) standIns.append(i);
  if (standIns.isEmpty()) return name;
  QStringDecoder cp936("GBK");
  const QString decoded = cp936.decode(FileNameBytes(name));
  if (cp936.isValid() && !cp936.hasError() && ReadsAsText(decoded)) return decoded;
  QString shown = name;
  for (qsizetype i : standIns) shown[i] = QChar::ReplacementCharacter;
  return shown;
}

}  // namespace tevra
