// The per-user port map: which device a COMn name stands for on this machine.
#include "platform/comm/port_names.h"
#include "platform/registry/registry.h"

namespace tevra::win {

std::optional<std::string> PortMapEntry(unsigned n) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPortMapKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  const std::string valueName = "COM" + std::to_string(n);
  std::string data(4096, '\0');
  DWORD type = REG_NONE;
  DWORD size = static_cast<DWORD>(data.size());
  LONG result = RegQueryValueExA(key, valueName.c_str(), nullptr, &type,
                                 reinterpret_cast<BYTE*>(data.data()), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  data.resize(size);
  // The text ends at its terminating zero byte, if it has one.
  if (auto zero = data.find('\0'); zero != std::string::npos) data.resize(zero);
  // Only a device path is an entry; a map that names another COM port or holds junk
  // must not send the port somewhere unexpected.
  if (data.empty() || data.front() != '/') return std::nullopt;
  return data;
}

}  // namespace tevra::win
