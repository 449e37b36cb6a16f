#pragma once
// `tevra --list-ports`: one line per port name that opens a device, with the device
// and what the system knows of the adapter.
#include <ostream>

#include "platform/comm/port_names.h"

namespace tevra::win {

// Port names are tried up to this number (the port map may name any of them).
constexpr unsigned kListedPortLimit = 256;

// Prints the list; returns the program's exit status (0).
int PrintPortList(std::ostream& out, const DeviceRoots& roots = MachineDeviceRoots());

}  // namespace tevra::win
