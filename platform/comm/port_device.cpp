/*
 * Turns port names into PortDevice records: a path is taken as it is, and COMn becomes the port
 * map's entry or else the n-th device that SerialDevices finds. Each device that exists gets a
 * description from Qt's list of serial ports. FindPortDevices reads both lists once and shares
 * them across all names. FindPortInfo matches records by canonical path.
 */
#include "platform/comm/port_device.h"

#include <QSerialPortInfo>
#include <QString>

#include <filesystem>

namespace tevra::win {
namespace {

// When the path cannot be resolved, such as a node that does not exist, the path is returned as
// given, so it still compares equal to itself.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  auto c = std::filesystem::canonical(path, ec);
  return ec ? path : c.string();
}

// Joins the parts with commas and drops the manufacturer when the description already contains it;
// e.g. "X Bridge", "X", "7" gives "X Bridge, serial 7".
std::string Describe(const std::string& device, const QList<QSerialPortInfo>& ports) {
  const QSerialPortInfo* info = FindPortInfo(device, ports);
  if (!info) return {};
  QStringList parts;
  if (!info->description().isEmpty()) parts << info->description();
  if (!info->manufacturer().isEmpty() && !info->description().contains(info->manufacturer()))
    parts << info->manufacturer();
  if (!info->serialNumber().isEmpty()) parts << QStringLiteral("serial ") + info->serialNumber();
  return parts.join(QStringLiteral(", ")).toStdString();
}

}  // namespace

// Returns a pointer into `ports`, which stays valid only while that list lives; the first matching
// record wins.
const QSerialPortInfo* FindPortInfo(const std::string& device,
                                    const QList<QSerialPortInfo>& ports) {
  const std::string target = Canonical(device);
  for (const auto& info : ports)
    if (Canonical(info.systemLocation().toStdString()) == target) return &info;
  return nullptr;
}

std::vector<std::optional<PortDevice>> FindPortDevices(const std::vector<std::string>& names,
                                                       const DeviceRoots& roots) {
  const auto devices = SerialDevices(roots);
  const auto ports = QSerialPortInfo::availablePorts();
  std::vector<std::optional<PortDevice>> found;
  for (const std::string& name : names) {
    PortDevice device;
    if (!name.empty() && name.front() == '/') {
      device.path = name;
    } else if (const auto n = ComPortNumber(name)) {
      if (auto mapped = PortMapEntry(*n)) {
        device.path = *mapped;
        device.fromPortMap = true;
      } else if (*n <= devices.size()) {
        device.path = devices[*n - 1];
      }
    }
    // A name that resolves to nothing still gets an empty optional, so the answers stay aligned
    // with the names.
    if (device.path.empty()) {
      found.emplace_back();
      continue;
    }
    std::error_code ec;
    // When the existence check fails, the device counts as absent and gets no description.
    device.present = std::filesystem::exists(device.path, ec);
    if (device.present) device.description = Describe(device.path, ports);
    found.push_back(std::move(device));
  }
  return found;
}

}  // namespace tevra::win
