#pragma once
// What a port name stands for at this moment, with what the system knows of the device,
// for the user to read (the settings dialog's port list).
#include <QList>
#include <QSerialPortInfo>

#include <optional>
#include <string>
#include <vector>

#include "platform/comm/port_names.h"

namespace tevra::win {

struct PortDevice {
  std::string path;          // the device the name stands for
  bool fromPortMap = false;  // named by the port map rather than found
  bool present = false;      // the device node exists now
  // What the system reports of the adapter, e.g. "FT232R USB UART, FTDI, serial
  // A12345"; empty when it knows nothing (a UART, a pseudo-terminal).
  std::string description;
};

// One answer per name, in order; nothing for a name that stands for no device.
std::vector<std::optional<PortDevice>> FindPortDevices(
    const std::vector<std::string>& names, const DeviceRoots& roots = MachineDeviceRoots());

// The system's record of `device` among `ports`, matched through symbolic links (a
// by-id name and the node it points to are one device); null when it has none.
const QSerialPortInfo* FindPortInfo(const std::string& device, const QList<QSerialPortInfo>& ports);

}  // namespace tevra::win
