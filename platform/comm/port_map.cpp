// The per-user port map: which device a COMn name stands for on this machine.
#include "platform/comm/port_names.h"
#include "platform/registry/string_value.h"

namespace tevra::win {

std::optional<std::string> PortMapEntry(unsigned n) {
  const std::string valueName = "COM" + std::to_string(n);
  std::optional<std::string> data = ReadStringValue(kPortMapKey, valueName.c_str());
  if (!data) return std::nullopt;
  // Only a device path is an entry; a map that names another COM port or holds junk
  // must not send the port somewhere unexpected.
  if (data->empty() || data->front() != '/') return std::nullopt;
  return data;
}

}  // namespace tevra::win
