#include "tools/station_port_map.h"

#include "platform/comm/port_names.h"
#include "platform/registry/string_value.h"

namespace station {

using namespace tevra::win;

PortMapEntry::PortMapEntry(unsigned n, const std::string& path) : name_("COM" + std::to_string(n)) {
  const ScopedKey key = ScopedKey::Create(kPortMapKey, KEY_ALL_ACCESS);
  if (!key) return;
  previous_ = key.ReadString(name_.c_str());
  entered_ = key.WriteString(name_.c_str(), path) == ERROR_SUCCESS;
}

PortMapEntry::~PortMapEntry() {
  if (!entered_) return;
  ScopedKey key = ScopedKey::Open(kPortMapKey, KEY_ALL_ACCESS);
  if (!key) return;
  DWORD values = 0;
  DWORD subKeys = 0;
  if (previous_) {
    key.WriteString(name_.c_str(), *previous_);
  } else if (RegQueryInfoKeyA(key.get(), &subKeys, &values) == ERROR_SUCCESS && values == 1 &&
             subKeys == 0) {
    // Ours was the only entry: the map goes as it came.
    key.Close();
    RegDeleteTreeA(HKEY_CURRENT_USER, kPortMapKey);
  } else {
    // The store has no call that removes one value; an empty text is no entry.
    key.WriteString(name_.c_str(), "");
  }
}

}  // namespace station
