#include "platform/ui/dialog_data_exchange.h"

#include <algorithm>
#include <limits>

#include <QComboBox>
#include <QLineEdit>

#include "platform/ui/message_box.h"

namespace tevra {
namespace {

// An edit field of the original framework hands over at most this many characters.
constexpr qsizetype kIntegerTextLimit = 31;

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

}  // namespace

int FindStringPrefix(const QComboBox* list, const QString& text) {
  // Every item begins with the empty text; matching it would quietly turn a setting
  // that holds nothing into whatever item sorts first.
  if (text.isEmpty()) return -1;
  for (int i = 0; i < list->count(); ++i) {
    if (list->itemText(i).startsWith(text, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

void DDX_CBString(CDataExchange& dx, QComboBox* list, QString& value) {
  if (dx.Failed()) return;
  if (dx.m_bSaveAndValidate) {
    value = list->currentIndex() >= 0 ? list->currentText() : QString();
  } else {
    // A non-editable list selects its first item by itself; no match must show nothing.
    list->setCurrentIndex(FindStringPrefix(list, value));
  }
}

std::optional<std::int32_t> ParseDialogInteger(const QString& whole) {
  const QStringView text = QStringView(whole).left(kIntegerTextLimit);
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n && IsBlank(text[i])) ++i;
  const qsizetype first = i;

  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Saturates one past the largest magnitude, which is enough to pick the bound.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  while (i < n && text[i] >= u'0' && text[i] <= u'9') {
    magnitude = std::min(kCap, magnitude * 10 + (text[i].unicode() - u'0'));
    ++i;
  }
  while (i < n && IsBlank(text[i])) ++i;
  if (i != n) return std::nullopt;

  std::int64_t value = negative ? -magnitude : magnitude;
  value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
  // A text without digits also reads as zero; it is refused here with the signed zeros.
  if (value == 0 && (first == n || text[first] != u'0')) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::int32_t& value) {
  if (dx.Failed()) return;
  if (!dx.m_bSaveAndValidate) {
    edit->setText(QString::number(value));
    return;
  }
  if (auto parsed = ParseDialogInteger(edit->text())) {
    value = *parsed;
    return;
  }
  AfxMessageBox(kParseIntPrompt, MB_OK);
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  dx.Fail();
}

}  // namespace tevra
