#pragma once
// The settings dialog as designed: its controls in template order (also the tab order),
// their places in dialog units, and the lists' initial items in the order they are
// added. Dialog units follow the dialog's font, so the layout keeps its proportions
// with whatever font the desktop provides.
#include <array>

#include <QFont>
#include <QRect>

namespace tevra {

constexpr int IDD_COMM_SETTINGS = 130;
constexpr int IDC_STATIC = -1;
constexpr int IDC_PORT = 1000;
constexpr int IDC_BAUDRATE = 1001;
constexpr int IDC_PARITY = 1002;
constexpr int IDC_FLOWCONTROL = 1003;
constexpr int IDC_BYTESIZE = 1004;
constexpr int IDC_STOPBITS = 1005;
constexpr int IDC_TIMEOUT = 1006;
constexpr int IDC_DELAY = 1007;

struct DialogControl {
  enum class Kind { DefaultButton, Button, Label, DropDownList, Edit };
  Kind kind;
  int id;
  const char* text;
  // Dialog units; a list's height includes its dropped-down part.
  int x, y, cx, cy;
};

struct DialogTemplate {
  const char* caption;
  int cx, cy;
  int pointSize;
};

inline constexpr DialogTemplate kCommSettingsTemplate{"通讯设置", 186, 130, 10};

// Ids 1 and 2 are the framework's OK and Cancel.
inline constexpr std::array<DialogControl, 20> kCommSettingsControls{{
    {DialogControl::Kind::DefaultButton, 1, "确定", 116, 83, 50, 14},
    {DialogControl::Kind::Button, 2, "取消", 116, 102, 50, 14},
    {DialogControl::Kind::Label, IDC_STATIC, "通信口", 22, 21, 25, 8},
    {DialogControl::Kind::DropDownList, IDC_PORT, "", 56, 17, 48, 89},
    {DialogControl::Kind::Label, IDC_STATIC, "波特率", 22, 38, 25, 8},
    {DialogControl::Kind::DropDownList, IDC_BAUDRATE, "", 56, 34, 48, 89},
    {DialogControl::Kind::Label, IDC_STATIC, "奇偶校验", 14, 55, 33, 8},
    {DialogControl::Kind::DropDownList, IDC_PARITY, "", 56, 51, 48, 45},
    {DialogControl::Kind::Label, IDC_STATIC, "流控制", 22, 72, 25, 8},
    {DialogControl::Kind::DropDownList, IDC_FLOWCONTROL, "", 56, 68, 48, 30},
    {DialogControl::Kind::Label, IDC_STATIC, "数据位", 22, 89, 25, 8},
    {DialogControl::Kind::DropDownList, IDC_BYTESIZE, "", 56, 85, 48, 30},
    {DialogControl::Kind::Label, IDC_STATIC, "停止位", 22, 106, 25, 8},
    {DialogControl::Kind::DropDownList, IDC_STOPBITS, "", 56, 102, 48, 30},
    {DialogControl::Kind::Label, IDC_STATIC, "接收超时", 114, 17, 33, 8},
    {DialogControl::Kind::Edit, IDC_TIMEOUT, "", 115, 28, 40, 12},
    {DialogControl::Kind::Label, IDC_STATIC, "秒", 162, 30, 9, 8},
    {DialogControl::Kind::Label, IDC_STATIC, "行间延时", 115, 44, 33, 8},
    {DialogControl::Kind::Edit, IDC_DELAY, "", 115, 53, 40, 14},
    {DialogControl::Kind::Label, IDC_STATIC, "毫秒", 162, 56, 17, 8},
}};

struct DialogListItems {
  int id;
  std::array<const char*, 8> items;  // in the order they are added; unused ones null
};

inline constexpr std::array<DialogListItems, 6> kCommSettingsListItems{{
    {IDC_PORT, {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"}},
    {IDC_BAUDRATE, {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}},
    {IDC_PARITY, {"None", "Odd", "Even"}},
    {IDC_FLOWCONTROL, {"None", "XonXoff"}},
    {IDC_BYTESIZE, {"8", "7"}},
    {IDC_STOPBITS, {"1", "2"}},
}};

// Pixels per dialog unit come from the font: a horizontal unit is a quarter of the
// average width of the Latin letters, a vertical unit an eighth of the font's height.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  int X(int units) const;
  int Y(int units) const;
  QRect Map(int x, int y, int cx, int cy) const;

 private:
  int baseX_;
  int baseY_;
};

}  // namespace tevra
