#include "tools/station_port_map.h"

#include "platform/comm/port_names.h"
#include "platform/registry/registry.h"

namespace station {
namespace {

using namespace tevra::win;

std::optional<std::string> ReadString(HKEY key, const std::string& name) {
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  std::string data(size, '\0');
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                       &size) != ERROR_SUCCESS)
    return std::nullopt;
  data.resize(size);
  if (auto zero = data.find('\0'); zero != std::string::npos) data.resize(zero);
  return data;
}

LONG WriteString(HKEY key, const std::string& name, const std::string& text) {
  return RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

}  // namespace

PortMapEntry::PortMapEntry(unsigned n, const std::string& path) : name_("COM" + std::to_string(n)) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kPortMapKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  previous_ = ReadString(key, name_);
  entered_ = WriteString(key, name_, path) == ERROR_SUCCESS;
  RegCloseKey(key);
}

PortMapEntry::~PortMapEntry() {
  if (!entered_) return;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPortMapKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  DWORD values = 0;
  DWORD subKeys = 0;
  if (previous_) {
    WriteString(key, name_, *previous_);
    RegCloseKey(key);
  } else if (RegQueryInfoKeyA(key, &subKeys, &values) == ERROR_SUCCESS && values == 1 &&
             subKeys == 0) {
    // Ours was the only entry: the map goes as it came.
    RegCloseKey(key);
    RegDeleteTreeA(HKEY_CURRENT_USER, kPortMapKey);
  } else {
    // The store has no call that removes one value; an empty text is no entry.
    WriteString(key, name_, "");
    RegCloseKey(key);
  }
}

}  // namespace station
