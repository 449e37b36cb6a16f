#pragma once
// Which device a port name stands for.
//
// A name that starts with "/" is a device path and is used as it is. COMn (any letter
// case, n a decimal number from 1 without leading zeros) is looked up in the per-user
// port map (key kPortMapKey, a string value named like the port holding a device
// path); without an entry it is the n-th serial device the machine has: USB adapters
// (ttyUSB*), then CDC-ACM devices (ttyACM*), then UARTs with hardware behind them
// (ttyS* whose port type is not unknown), each group by number. Anything else names no
// device.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevra::win {

constexpr const char* kPortMapKey = "Software\\TEVRA\\Ports";

// Where the kernel lists tty devices and where their nodes are.
struct DeviceRoots {
  std::filesystem::path sysClassTty = "/sys/class/tty";
  std::filesystem::path dev = "/dev";
};

// The roots that a call given none uses: the system's, unless a test has set others
// (comm_seams.h).
DeviceRoots MachineDeviceRoots();

// n for "COMn", nothing for any other text.
std::optional<unsigned> ComPortNumber(std::string_view name);

// The machine's real serial devices in COM order, as device paths.
std::vector<std::string> SerialDevices(const DeviceRoots& roots = MachineDeviceRoots());

// The port map's device path for "COMn", or nothing when the map has no usable entry.
std::optional<std::string> PortMapEntry(unsigned n);

// The device path for a port name, or nothing when the name stands for no device.
std::optional<std::string> ResolvePortName(std::string_view name,
                                           const DeviceRoots& roots = MachineDeviceRoots());

}  // namespace tevra::win
