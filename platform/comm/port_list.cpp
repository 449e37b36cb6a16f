/*
 * Prints one tab-separated line for each COM number from 1 to kListedPortLimit that the port map
 * or the device list resolves, and skips numbers that neither resolves. The devices and Qt's port
 * records are read once, before the loop, and each description is built from the matching record.
 */
#include "platform/comm/port_list.h"

#include "platform/comm/port_device.h"

#include <QSerialPortInfo>
#include <QString>

#include <string>

namespace tevra::win {
namespace {

// The adapter's maker and product as the system reports them, with the USB ids.
std::string Describe(const std::string& device, const QList<QSerialPortInfo>& ports) {
  const QSerialPortInfo* info = FindPortInfo(device, ports);
  if (!info) return {};
  std::string text;
  // Skips empty parts and separates the rest with one space, so a missing manufacturer leaves no
  // stray space.
  auto add = [&text](const QString& part) {
    if (part.isEmpty()) return;
    if (!text.empty()) text += ' ';
    text += part.toStdString();
  };
  add(info->manufacturer());
  // Leaves the description out when it repeats the manufacturer, so the same text is not printed
  // twice.
  if (info->description() != info->manufacturer()) add(info->description());
  // Formats each id as four lower-case hex digits, e.g. vendor 1027 and product 24577 give "(USB
  // 0403:6001)".
  if (info->hasVendorIdentifier() && info->hasProductIdentifier())
    add(QStringLiteral("(USB %1:%2)")
            .arg(info->vendorIdentifier(), 4, 16, QLatin1Char('0'))
            .arg(info->productIdentifier(), 4, 16, QLatin1Char('0')));
  return text;
}

}  // namespace

int PrintPortList(std::ostream& out, const DeviceRoots& roots) {
  const auto devices = SerialDevices(roots);
  const auto ports = QSerialPortInfo::availablePorts();
  bool any = false;
  for (unsigned n = 1; n <= kListedPortLimit; ++n) {
    std::string device;
    std::string origin;
    // As in ResolvePortName, a port map entry outranks the device list for the same number, and
    // the line is tagged to show it.
    if (auto mapped = PortMapEntry(n)) {
      device = *mapped;
      origin = " [port map]";
    } else if (n <= devices.size()) {
      device = devices[n - 1];
    } else {
      continue;
    }
    std::string description = Describe(device, ports);
    if (description.empty()) description = "(no description known)";
    out << "COM" << n << '\t' << device << '\t' << description << origin << '\n';
    any = true;
  }
  // The status stays 0 even when nothing was listed.
  if (!any) out << "No serial ports found.\n";
  return 0;
}

}  // namespace tevra::win
