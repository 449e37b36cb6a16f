#include "app/about_dlg.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "app/resource_ids.h"
#include "app/string_table.h"

namespace tevra {

namespace {

// Dialog units of the box's font: a quarter of the average character width across,
// an eighth of the character height down.
struct DialogUnits {
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the Latin letters, as dialog templates measure it.
    baseX = metrics.horizontalAdvance(
                QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
            52.0;
    baseY = metrics.height();
  }
  QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
  int X(int units) const { return qRound(units * baseX / 4.0); }
  int Y(int units) const { return qRound(units * baseY / 8.0); }
  double baseX;
  double baseY;
};

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(LoadString(IDS_ABOUT_CAPTION));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  const DialogUnits du(font());

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  const QRect iconRect = du.Rect(11, 17, 20, 20);
  icon->setGeometry(iconRect);
  icon->setPixmap(QIcon(QStringLiteral(":/icons/tevra.svg"))
                      .pixmap(QSize(32, 32).boundedTo(iconRect.size().expandedTo(QSize(32, 32)))));

  // Plain text: an ampersand is shown as it is, never taken as a mnemonic.
  auto* version = new QLabel(LoadString(IDS_ABOUT_VERSION), this);
  version->setTextFormat(Qt::PlainText);
  version->setGeometry(du.Rect(40, 10, 119, 8));
  auto* second = new QLabel(LoadString(IDS_ABOUT_SECOND_LINE), this);
  second->setTextFormat(Qt::PlainText);
  second->setGeometry(du.Rect(40, 25, 119, 8));

  auto* licence = new QLabel(LoadString(IDS_ABOUT_LICENCE), this);
  licence->setObjectName(QStringLiteral("licence"));
  licence->setTextFormat(Qt::PlainText);
  licence->setWordWrap(true);
  licence->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  licence->setGeometry(du.Rect(40, 40, 188, 32));

  auto* ok = new QPushButton(LoadString(IDS_ABOUT_OK), this);
  ok->setGeometry(du.Rect(178, 7, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  setFixedSize(du.X(235), du.Y(78));
}

}  // namespace tevra
