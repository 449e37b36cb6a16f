// Each port item tells which device it stands for when the dialog opens.
#include <filesystem>
#include <fstream>

#include "dialog_fixture.h"
#include "platform/comm/comm_seams.h"
#include "support/port_map.h"
#include "support/pty_pair.h"

namespace tevra {
namespace {

namespace fs = std::filesystem;
using test::DialogTest;

QString ToolTip(QComboBox* list, const char* item) {
  return list->itemData(list->findText(QString::fromLatin1(item)), Qt::ToolTipRole).toString();
}

// The machine's serial devices, as the kernel would list them, under a folder of the
// test's own; a device node is an ordinary file, present or not.
class MachineDevices {
 public:
  explicit MachineDevices(const fs::path& dir) {
    roots_.sysClassTty = dir / "sys";
    roots_.dev = dir / "dev";
    fs::create_directories(roots_.sysClassTty);
    fs::create_directories(roots_.dev);
    win::SetMachineDeviceRoots(roots_);
  }
  ~MachineDevices() { win::SetMachineDeviceRoots(std::nullopt); }
  void Add(const std::string& name, bool present, const char* uartType = nullptr) {
    fs::create_directories(roots_.sysClassTty / name);
    if (uartType) std::ofstream(roots_.sysClassTty / name / "type") << uartType << "\n";
    if (present) std::ofstream(roots_.dev / name);
  }
  QString Dev(const char* name) const {
    return QString::fromStdString((roots_.dev / name).string());
  }

 private:
  win::DeviceRoots roots_;
};

TEST_F(DialogTest, PortItemsTellWhichDeviceTheyStandFor) {
  MachineDevices machine(config_.dir());
  machine.Add("ttyS0", true, "4");
  machine.Add("ttyS1", true, "0");  // a UART slot without a chip: no device
  machine.Add("ttyACM0", false);    // listed by the kernel, its node gone
  machine.Add("ttyUSB1", true);
  machine.Add("ttyUSB0", true);
  test::PtyPair pty;
  test::MapPort("COM2", pty.path());
  test::MapPort("COM5", "/dev/ttyUSB97");  // an adapter that is not plugged in

  CommSettings record;
  Run(record, [&](CCommSettingsDlg& dlg) {
    QComboBox* ports = List(dlg, IDC_PORT);
    // COM order: ttyUSB0, ttyUSB1, ttyACM0, ttyS0; the map takes COM2 and COM5.
    EXPECT_EQ(ToolTip(ports, "COM1"), machine.Dev("ttyUSB0"));
    EXPECT_EQ(ToolTip(ports, "COM2"), QString::fromStdString(pty.path()) + " (端口映射)");
    EXPECT_EQ(ToolTip(ports, "COM3"), QStringLiteral("没有设备"));
    EXPECT_EQ(ToolTip(ports, "COM4"), machine.Dev("ttyS0"));
    EXPECT_EQ(ToolTip(ports, "COM5"), QStringLiteral("没有设备 (端口映射: /dev/ttyUSB97)"));
    EXPECT_EQ(ToolTip(ports, "COM6"), QStringLiteral("没有设备"));
    dlg.done(IDCANCEL);
  });
}

}  // namespace
}  // namespace tevra
