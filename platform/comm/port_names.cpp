/*
 * Resolves port names to device paths. ComPortNumber parses COMn, the port map is asked first, and
 * SerialDevices scans the tty class directory into an ordered list whose (n-1)th entry is COMn.
 * The roots are the system's unless SetMachineDeviceRoots has replaced them, and a mutex guards
 * that override so it can be set from any thread. The device list is rebuilt on every call, so COM
 * numbers shift when devices come or go.
 */
#include "platform/comm/port_names.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <mutex>
#include <system_error>

#include "platform/comm/comm_seams.h"

namespace tevra::win {
namespace {

std::mutex rootsMutex;
std::optional<DeviceRoots> rootsSet;  // by a test; none: the system's

// Folds only ASCII letters, which is enough for the "COM" prefix; any other byte must match
// exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The number after `prefix` in a device name such as ttyUSB12; nothing when the rest
// is not a plain number.
std::optional<unsigned> DeviceNumber(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view digits = name.substr(prefix.size());
  if (digits.empty()) return std::nullopt;
  unsigned n = 0;
  // from_chars takes no sign and stops at the first non-digit, so "ttyUSB1a", "ttyUSB-1" and
  // numbers too large for unsigned give nothing.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// A ttyS line exists for every possible UART slot; only those whose port type the
// serial core knows have a chip behind them ("0" is PORT_UNKNOWN).
bool HasUart(const std::filesystem::path& ttyDir) {
  // A missing or non-numeric type file counts as no UART.
  std::ifstream in(ttyDir / "type");
  int type = 0;
  return static_cast<bool>(in >> type) && type != 0;
}

}  // namespace

DeviceRoots MachineDeviceRoots() {
  std::lock_guard lock(rootsMutex);
  // Returns a copy, so a caller is unaffected when another thread later changes the override.
  return rootsSet.value_or(DeviceRoots{});
}

void SetMachineDeviceRoots(std::optional<DeviceRoots> roots) {
  std::lock_guard lock(rootsMutex);
  rootsSet = std::move(roots);
}

std::optional<unsigned> ComPortNumber(std::string_view name) {
  // At least one character must follow "COM", and a first digit of 1..9 refuses COM0 and COM01.
  if (name.size() < 4 || !EqualsNoCase(name.substr(0, 3), "COM")) return std::nullopt;
  std::string_view digits = name.substr(3);
  if (digits.front() < '1' || digits.front() > '9') return std::nullopt;
  unsigned n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

std::vector<std::string> SerialDevices(const DeviceRoots& roots) {
  constexpr std::array<std::string_view, 3> kGroups{"ttyUSB", "ttyACM", "ttyS"};
  std::array<std::vector<std::pair<unsigned, std::string>>, kGroups.size()> found;

  std::error_code ec;
  // A directory that cannot be opened sets ec and gives no entries, so the list is empty rather
  // than an exception.
  for (const auto& entry : std::filesystem::directory_iterator(roots.sysClassTty, ec)) {
    const std::string name = entry.path().filename().string();
    for (std::size_t g = 0; g < kGroups.size(); ++g) {
      auto n = DeviceNumber(name, kGroups[g]);
      if (!n) continue;
      if (kGroups[g] == "ttyS" && !HasUart(entry.path())) break;
      found[g].emplace_back(*n, name);
      break;
    }
  }

  std::vector<std::string> devices;
  for (auto& group : found) {
    // Sorting the (number, name) pairs orders each group numerically, so ttyUSB10 follows ttyUSB2;
    // e.g. ttyUSB0, ttyUSB2 and ttyACM0 become COM1, COM2 and COM3.
    std::sort(group.begin(), group.end());
    for (const auto& [n, name] : group) devices.push_back((roots.dev / name).string());
  }
  return devices;
}

std::optional<std::string> ResolvePortName(std::string_view name, const DeviceRoots& roots) {
  // Returns an absolute path as it is, without checking that it exists.
  if (!name.empty() && name.front() == '/') return std::string(name);
  auto n = ComPortNumber(name);
  if (!n) return std::nullopt;
  if (auto mapped = PortMapEntry(*n)) return mapped;
  auto devices = SerialDevices(roots);
  // A number beyond the device count names nothing; since n is at least 1, the index below is in
  // range.
  if (*n > devices.size()) return std::nullopt;
  return devices[*n - 1];
}

}  // namespace tevra::win
