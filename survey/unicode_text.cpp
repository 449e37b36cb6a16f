#include "survey/unicode_text.h"

#include <QByteArray>
#include <QStringDecoder>

namespace survey {

// The GBK structure is checked here, as Qt's decoder maps stray bytes such as 0xFF into
// the private use area rather than to U+FFFD, and says nothing.
QString UnicodeText(std::string_view bytes, bool* replaced) {
  bool lost = false;
  const QByteArray raw = QByteArray::fromRawData(bytes.data(),
                                                 static_cast<qsizetype>(bytes.size()));
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(raw);
  if (utf8.hasError()) {
    QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
    if (!gbk.isValid()) {
      lost = true;
      text = QString::fromUtf8(raw);  // replaces what is not UTF-8
    } else {
      text.clear();
      qsizetype run = 0;  // where the current run of well-formed GBK began
      const auto flush = [&](qsizetype end) {
        if (end > run) text += gbk.decode(raw.sliced(run, end - run));
      };
      for (qsizetype i = 0; i < raw.size();) {
        const auto lead = static_cast<unsigned char>(raw[i]);
        const auto trail = i + 1 < raw.size() ? static_cast<unsigned char>(raw[i + 1]) : 0;
        if (lead < 0x80) {
          ++i;
        } else if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE &&
                   trail != 0x7F) {
          i += 2;
        } else {
          flush(i);
          text += QChar(QChar::ReplacementCharacter);
          lost = true;
          run = ++i;
        }
      }
      flush(raw.size());
    }
  }
  if (replaced) *replaced = lost;
  return text;
}

}  // namespace survey
