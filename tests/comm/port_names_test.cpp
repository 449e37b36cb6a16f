/*
 * Checks how COM port names become device paths. ComPortNumber parses the number. SerialDevices
 * lists ttyUSB, then ttyACM, then ttyS devices whose type file exists and is not 0, from a tree
 * built by FakeDevices. ResolvePortName prefers a port-map entry written by MapPort over the nth
 * listed device. CreateFileA opens a mapped name, and PrintPortList prints both sources.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/comm/comm.h"
#include "platform/comm/port_list.h"
#include "platform/comm/port_names.h"
#include "platform/registry/string_value.h"
#include "support/pty_pair.h"
#include "support/temp_config.h"

namespace tevra::win {
namespace {

namespace fs = std::filesystem;

// String values go through WriteStringValue. Any other type is written raw, terminating NUL
// included, so a path can be stored under the wrong type.
void MapPort(const std::string& name, const std::string& data, DWORD type = REG_SZ) {
  if (type == REG_SZ) {
    ASSERT_EQ(WriteStringValue(kPortMapKey, name.c_str(), data), ERROR_SUCCESS);
    return;
  }
  const ScopedKey key = ScopedKey::Create(kPortMapKey);
  ASSERT_TRUE(key);
  ASSERT_EQ(RegSetValueExA(key.get(), name.c_str(), 0, type,
                           reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>(data.size() + 1)),
            ERROR_SUCCESS);
}

// A stand-in for /sys/class/tty and /dev: tty entries, ttyS ones with a port type.
class FakeDevices {
 public:
  // Only the sys tree is created; Dev just builds path strings under dev, and those files never
  // exist.
  explicit FakeDevices(const fs::path& dir) {
    roots_.sysClassTty = dir / "sys";
    roots_.dev = dir / "dev";
    fs::create_directories(roots_.sysClassTty);
  }
  void Add(const std::string& name, const char* uartType = nullptr) {
    fs::create_directories(roots_.sysClassTty / name);
    if (uartType) std::ofstream(roots_.sysClassTty / name / "type") << uartType << "\n";
  }
  const DeviceRoots& roots() const { return roots_; }
  std::string Dev(const std::string& name) const { return (roots_.dev / name).string(); }

 private:
  DeviceRoots roots_;
};

// Only COM followed by a number from 1, with no leading zero and nothing after it, counts; letter
// case is ignored.
TEST(PortNames, ComNumbersAreCaseBlindAndPlain) {
  struct Case {
    const char* name;
    std::optional<unsigned> n;
  } cases[] = {
      {"COM1", 1u},
      {"com12", 12u},
      {"Com3", 3u},
      {"COM0", std::nullopt},
      {"COM01", std::nullopt},
      {"COM", std::nullopt},
      {"COM1 ", std::nullopt},
      {"COM1a", std::nullopt},
      {"LPT1", std::nullopt},
      {"", std::nullopt},
      {"COM-1", std::nullopt},
      {"COM99999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ComPortNumber(c.name), c.n) << c.name;
}

// The order is ttyUSB0, ttyUSB1, ttyUSB10, ttyACM0, ttyS0, ttyS10. ttyS1 (type 0), ttyS2 (no
// type), tty0, ttyprintk and ttyUSBx are dropped. COMn is the nth entry, so COM4 is ttyACM0, COM6
// is ttyS10 and COM7 is nothing.
TEST(PortNames, RealDevicesInUsbAcmUartOrderByNumber) {
  test::TempConfig config;
  FakeDevices fake(config.dir());
  fake.Add("ttyS10", "4");
  fake.Add("ttyS1", "0");  // a slot without a chip
  fake.Add("ttyS2");       // no port type known at all
  fake.Add("ttyS0", "4");
  fake.Add("ttyUSB10");
  fake.Add("ttyUSB1");
  fake.Add("ttyUSB0");
  fake.Add("ttyACM0");
  fake.Add("tty0");
  fake.Add("ttyprintk");
  fake.Add("ttyUSBx");

  EXPECT_EQ(SerialDevices(fake.roots()),
            (std::vector<std::string>{fake.Dev("ttyUSB0"), fake.Dev("ttyUSB1"),
                                      fake.Dev("ttyUSB10"), fake.Dev("ttyACM0"), fake.Dev("ttyS0"),
                                      fake.Dev("ttyS10")}));
  EXPECT_EQ(ResolvePortName("COM4", fake.roots()), fake.Dev("ttyACM0"));
  EXPECT_EQ(ResolvePortName("com6", fake.roots()), fake.Dev("ttyS10"));
  EXPECT_EQ(ResolvePortName("COM7", fake.roots()), std::nullopt);
}

// COM1's entry "COM2" is not an absolute path and is skipped, so COM1 falls back to the first
// device. COM5's binary entry is skipped too, and with two devices there is no fifth. An absolute
// name is used as is; a relative one resolves to nothing.
TEST(PortNames, PortMapEntryWinsOverTheDeviceList) {
  test::TempConfig config;
  FakeDevices fake(config.dir());
  fake.Add("ttyUSB0");
  fake.Add("ttyUSB1");
  MapPort("COM2", "/dev/pts/77");
  MapPort("com3", "/dev/pts/78");  // value names compare without letter case
  MapPort("COM1", "COM2");         // not a device path: ignored
  MapPort("COM5", "/dev/pts/79", REG_BINARY);

  EXPECT_EQ(ResolvePortName("COM1", fake.roots()), fake.Dev("ttyUSB0"));
  EXPECT_EQ(ResolvePortName("Com2", fake.roots()), "/dev/pts/77");
  EXPECT_EQ(ResolvePortName("COM3", fake.roots()), "/dev/pts/78");
  EXPECT_EQ(ResolvePortName("COM5", fake.roots()), std::nullopt);
  EXPECT_EQ(ResolvePortName("/dev/anything", fake.roots()), "/dev/anything");
  EXPECT_EQ(ResolvePortName("dev/ttyS0", fake.roots()), std::nullopt);
}

// The lower-case name reaches the mapped terminal: a byte written on the handle arrives at the
// master.
TEST(PortNames, CreateFileOpensTheMappedDevice) {
  test::TempConfig config;
  test::PtyPair pty;
  MapPort("COM42", pty.path());
  HANDLE port = CreateFileA("com42", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(port, "k", 1, &written, nullptr));
  char c = 0;
  EXPECT_EQ(::read(pty.master(), &c, 1), 1);
  EXPECT_EQ(c, 'k');
  CloseHandle(port);
}

// Each line holds name, device and description, separated by tabs; entries taken from the map end
// with [port map].
TEST(PortList, OneLinePerPortWithDeviceAndDescription) {
  test::TempConfig config;
  FakeDevices fake(config.dir());
  fake.Add("ttyUSB0");
  MapPort("COM9", "/dev/pts/55");

  std::ostringstream out;
  EXPECT_EQ(PrintPortList(out, fake.roots()), 0);
  EXPECT_EQ(out.str(), "COM1\t" + fake.Dev("ttyUSB0") + "\t(no description known)\n" +
                           "COM9\t/dev/pts/55\t(no description known) [port map]\n");
}

TEST(PortList, SaysSoWhenThereIsNone) {
  test::TempConfig config;
  FakeDevices fake(config.dir());
  std::ostringstream out;
  PrintPortList(out, fake.roots());
  EXPECT_EQ(out.str(), "No serial ports found.\n");
}

}  // namespace
}  // namespace tevra::win
