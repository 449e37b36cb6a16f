// Each port item tells which device it stands for when the dialog opens.
#include "dialog_fixture.h"
#include "platform/comm/port_names.h"
#include "support/port_map.h"
#include "support/pty_pair.h"

namespace tevra {
namespace {

using test::DialogTest;

QString ToolTip(QComboBox* list, const char* item) {
  return list->itemData(list->findText(QString::fromLatin1(item)), Qt::ToolTipRole).toString();
}

TEST_F(DialogTest, PortItemsTellWhichDeviceTheyStandFor) {
  test::PtyPair pty;
  test::MapPort("COM2", pty.path());
  test::MapPort("COM3", "/dev/ttyUSB97");  // an adapter that is not plugged in
  const auto devices = win::SerialDevices();

  CommSettings record;
  Run(record, [&](CCommSettingsDlg& dlg) {
    QComboBox* ports = List(dlg, IDC_PORT);
    EXPECT_EQ(ToolTip(ports, "COM2"), QString::fromStdString(pty.path()) + " (端口映射)");
    EXPECT_EQ(ToolTip(ports, "COM3"), QStringLiteral("没有设备 (端口映射: /dev/ttyUSB97)"));
    // The unmapped names are the machine's own serial devices, in order, or none.
    for (const char* name : {"COM1", "COM4", "COM5", "COM6"}) {
      const std::size_t n = static_cast<std::size_t>(name[3] - '0');
      if (n <= devices.size())
        EXPECT_TRUE(ToolTip(ports, name).startsWith(QString::fromStdString(devices[n - 1])))
            << name << ": " << ToolTip(ports, name).toStdString();
      else EXPECT_EQ(ToolTip(ports, name), QStringLiteral("没有设备")) << name;
    }
    dlg.done(IDCANCEL);
  });
}

}  // namespace
}  // namespace tevra
