#pragma once
// Enters a device path in the user's port map under a COMn name, as a user (or
// tevra-station --com) would.
#include <string>

#include <gtest/gtest.h>

#include "platform/comm/port_names.h"
#include "platform/registry/registry.h"

namespace tevra::test {

inline void MapPort(const char* name, const std::string& path) {
  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, win::kPortMapKey, 0, nullptr, 0,
                                 win::KEY_WRITE, nullptr, &key, nullptr),
            win::ERROR_SUCCESS);
  win::RegSetValueExA(key, name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(path.c_str()),
                      static_cast<win::DWORD>(path.size() + 1));
  win::RegCloseKey(key);
}

}  // namespace tevra::test
