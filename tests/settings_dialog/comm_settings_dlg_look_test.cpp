/*
 * Checks the settings dialog's fixed look. It covers each drop-down list's items and that none is
 * editable, the caption, labels and button texts, OK as the default, the tab order, and pixel
 * positions derived from dialog units. Each test opens the dialog with a default record through
 * the DialogTest fixture's Run, checks it inside the callback, and closes it there with IDCANCEL.
 */
#include <QFontMetrics>
#include <QLabel>
#include <QtTest/QTest>

#include "dialog_fixture.h"

namespace tevra {
namespace {

using test::DialogTest;

// Item texts are collected in index order, so each comparison also checks the order the list
// shows.
QStringList Items(QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// The lists are sorted as text, not as numbers. That is why "115200" comes before "1200" and
// "9600" comes last.
TEST_F(DialogTest, ListsShowTheirItemsSorted) {
  CommSettings record;
  Run(record, [](CCommSettingsDlg& dlg) {
    EXPECT_EQ(Items(List(dlg, IDC_PORT)),
              QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"}));
    EXPECT_EQ(Items(List(dlg, IDC_BAUDRATE)),
              QStringList({"115200", "1200", "19200", "2400", "38400", "4800", "57600", "9600"}));
    EXPECT_EQ(Items(List(dlg, IDC_PARITY)), QStringList({"Even", "None", "Odd"}));
    EXPECT_EQ(Items(List(dlg, IDC_FLOWCONTROL)), QStringList({"None", "XonXoff"}));
    EXPECT_EQ(Items(List(dlg, IDC_BYTESIZE)), QStringList({"7", "8"}));
    EXPECT_EQ(Items(List(dlg, IDC_STOPBITS)), QStringList({"1", "2"}));
    // No list can be typed into, so only the items shown can be chosen.
    for (int id : {IDC_PORT, IDC_BAUDRATE, IDC_PARITY, IDC_FLOWCONTROL, IDC_BYTESIZE, IDC_STOPBITS})
      EXPECT_FALSE(List(dlg, id)->isEditable());
    dlg.done(IDCANCEL);
  });
}

TEST_F(DialogTest, CaptionLabelsAndTabOrderAreTheDesignedOnes) {
  CommSettings record;
  Run(record, [](CCommSettingsDlg& dlg) {
    EXPECT_EQ(dlg.windowTitle(), "通讯设置");
    QStringList labels;
    // Labels are collected in the order Controls() yields them, so the expected list fixes their
    // order as well as their texts.
    for (QWidget* w : dlg.Controls())
      if (auto* label = qobject_cast<QLabel*>(w)) labels << label->text();
    EXPECT_EQ(labels, QStringList({"通信口", "波特率", "奇偶校验", "流控制", "数据位", "停止位",
                                   "接收超时", "秒", "行间延时", "毫秒"}));
    EXPECT_EQ(Button(dlg, IDOK)->text(), "确定");
    EXPECT_EQ(Button(dlg, IDCANCEL)->text(), "取消");
    EXPECT_TRUE(Button(dlg, IDOK)->isDefault());

    // Tab walks the stops from OK round to OK again; labels are never stops.
    const int stops[] = {IDOK,        IDCANCEL,        IDC_PORT,     IDC_BAUDRATE,
                         IDC_PARITY,  IDC_FLOWCONTROL, IDC_BYTESIZE, IDC_STOPBITS,
                         IDC_TIMEOUT, IDC_DELAY,       IDOK};
    // Key presses move focus only once the dialog is the active window. Waiting here keeps the
    // walk from starting too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    for (int id : stops) {
      // The walk starts at OK, so it relies on OK holding focus when the dialog opens. The final
      // step checks that Tab wraps back round to OK.
      EXPECT_EQ(QApplication::focusWidget(), dlg.GetDlgItem(id)) << "expected control " << id;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    dlg.done(IDCANCEL);
  });
}

// Positions in dialog units become pixels through the dialog font: a quarter of the
// mean letter width across, an eighth of the font height down.
TEST_F(DialogTest, ControlsSitWhereTheDialogUnitsPutThem) {
  CommSettings record;
  Run(record, [](CCommSettingsDlg& dlg) {
    // For example, if the 52 letters measure 364 pixels, the mean width is 7 and across is 1.75,
    // so the 186-unit width is about 325.5 pixels. A font height of 16 gives down = 2, so the
    // 130-unit height is 260 pixels.
    const QFontMetrics metrics(dlg.font());
    const double across = metrics.horizontalAdvance(
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                          52.0 / 4;
    const double down = metrics.height() / 8.0;
    // A pixel either way is allowed for rounding when units become pixels.
    auto near = [](int pixels, double expected) { return std::abs(pixels - expected) <= 1.0; };
    struct Place {
      int id;
      int x, y, cx, cy;  // cy 0: a list, whose closed height is its own
    };
    const Place places[] = {
        {IDOK, 116, 83, 50, 14},        {IDCANCEL, 116, 102, 50, 14},
        {IDC_PORT, 56, 17, 48, 0},      {IDC_STOPBITS, 56, 102, 48, 0},
        {IDC_TIMEOUT, 115, 28, 40, 12}, {IDC_DELAY, 115, 53, 40, 14},
    };
    // The font size is checked because every expected pixel value is derived from it.
    EXPECT_EQ(dlg.font().pointSize(), 10);
    EXPECT_TRUE(near(dlg.width(), 186 * across));
    EXPECT_TRUE(near(dlg.height(), 130 * down));
    for (const Place& p : places) {
      SCOPED_TRACE(p.id);
      const QRect r = dlg.GetDlgItem(p.id)->geometry();
      EXPECT_TRUE(near(r.x(), p.x * across)) << r.x();
      EXPECT_TRUE(near(r.y(), p.y * down)) << r.y();
      EXPECT_TRUE(near(r.width(), p.cx * across)) << r.width();
      if (p.cy) {
        EXPECT_TRUE(near(r.height(), p.cy * down)) << r.height();
      }
    }
    // The last label sits in template order at (162, 56).
    const QRect ms = dlg.Controls().back()->geometry();
    EXPECT_TRUE(near(ms.x(), 162 * across) && near(ms.y(), 56 * down));
    // Lists stay one line high and do not run into the list below.
    const QRect port = dlg.GetDlgItem(IDC_PORT)->geometry();
    // The port list's bottom edge is compared with the top of the baud list below it, to check
    // that the closed list stays one line high.
    EXPECT_LE(port.bottom(), dlg.GetDlgItem(IDC_BAUDRATE)->geometry().top());
    dlg.done(IDCANCEL);
  });
}

}  // namespace
}  // namespace tevra
