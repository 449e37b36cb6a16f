/*
 * Puts the pane's bytes in its own clipboard format beside the plain text, and takes them back
 * only while they still match that text.
 */
#include "view/pane_clipboard.h"

#include <QByteArray>
#include <QMimeData>

#include "platform/mbcs/pane_codec.h"

namespace tevra {

void AddPaneBytes(QMimeData& data, const std::string& bytes) {
  data.setData(QString::fromLatin1(kPaneBytesMimeType),
               QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::optional<QString> PaneTextOf(const QMimeData& data) {
  const QString format = QString::fromLatin1(kPaneBytesMimeType);
  if (!data.hasFormat(format) || !data.hasText()) return std::nullopt;
  const QByteArray bytes = data.data(format);
  QString text = mbcs::BytesToPane(std::string_view(bytes.constData(), bytes.size()));
  // A mismatch means the plain text was changed while the bytes were kept; the bytes are then
  // ignored and the plain text is used.
  if (text != data.text()) return std::nullopt;
  return text;
}

}  // namespace tevra
