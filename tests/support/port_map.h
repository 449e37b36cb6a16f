#pragma once
// Enters a device path in the user's port map under a COMn name, as a user (or
// tevra-station --com) would.
#include <string>

#include <gtest/gtest.h>

#include "platform/comm/port_names.h"
#include "platform/registry/string_value.h"

namespace tevra::test {

inline void MapPort(const char* name, const std::string& path) {
  ASSERT_EQ(win::WriteStringValue(win::kPortMapKey, name, path), win::ERROR_SUCCESS);
}

}  // namespace tevra::test
