/*
 * Shortcuts for the registry tests. PutValue creates or opens a key under HKEY_CURRENT_USER and
 * sets one value. GetValue opens the key for reading and returns the value's type and raw bytes,
 * or nothing. Both close any key they open. The file helpers read or write a whole file in binary
 * mode.
 */
#pragma once
// Short ways to reach the store in tests: one call per value, whole files as text.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/registry/registry.h"

namespace tevra::test {

// `data` holds the stored bytes exactly, terminator included, so tests compare against literals
// such as "first\0"s. The defaulted == compares both type and data.
struct StoredValue {
  win::DWORD type;
  std::string data;
  bool operator==(const StoredValue&) const = default;
};

inline win::LONG PutValue(const char* keyPath, const char* name, win::DWORD type,
                          const std::string& data) {
  win::HKEY key = nullptr;
  win::LONG status = win::RegCreateKeyExA(win::HKEY_CURRENT_USER, keyPath, 0, "", 0,
                                          win::KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != win::ERROR_SUCCESS) return status;
  status = win::RegSetValueExA(key, name, 0, type, reinterpret_cast<const win::BYTE*>(data.data()),
                               static_cast<win::DWORD>(data.size()));
  win::RegCloseKey(key);
  return status;
}

inline std::optional<StoredValue> GetValue(const char* keyPath, const char* name) {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, keyPath, 0, win::KEY_READ, &key) !=
      win::ERROR_SUCCESS) {
    return std::nullopt;
  }
  win::DWORD type = 0;
  win::DWORD size = 0;
  std::optional<StoredValue> result;
  // The first query passes no buffer and only learns the size. The second fills a buffer of that
  // size, and substr trims it to the size the second call reports. A missing key or value gives
  // nullopt.
  if (win::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == win::ERROR_SUCCESS) {
    std::string data(size, '\0');
    if (win::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<win::BYTE*>(data.data()),
                              &size) == win::ERROR_SUCCESS) {
      result = StoredValue{type, data.substr(0, size)};
    }
  }
  win::RegCloseKey(key);
  return result;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  // Binary mode keeps CR LF pairs and zero bytes as they are on disk.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& text) {
  // Creates missing parent folders first, so a test can write a store before anything else has
  // made its folder.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace tevra::test
