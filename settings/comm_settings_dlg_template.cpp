#include "settings/comm_settings_dlg_template.h"

#include <QFontMetrics>
#include <QString>

namespace tevra {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The mean over both alphabets, rounded, as the original platform measured it: a
  // CJK font's own "average width" counts its ideographs and would stretch the dialog.
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = (letters / 26 + 1) / 2;
  baseY_ = metrics.height();
}

int DialogUnits::X(int units) const { return (units * baseX_ + 2) / 4; }
int DialogUnits::Y(int units) const { return (units * baseY_ + 4) / 8; }

QRect DialogUnits::Map(int x, int y, int cx, int cy) const {
  return QRect(X(x), Y(y), X(cx), Y(cy));
}

}  // namespace tevra
