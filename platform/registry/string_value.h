#pragma once
// String values of the store (the port map, the profile's file names) read and written
// through a key handle that closes itself. Unlike the settings' ReadRegString, which
// keeps its own 255-byte rule, a text here has any length: recent-file paths can be
// longer.
#include <optional>
#include <string>

#include "platform/registry/registry.h"

namespace tevra::win {

// A key of HKEY_CURRENT_USER, closed when the object goes.
class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() { Close(); }
  ScopedKey(ScopedKey&& other) noexcept : key_(other.key_), status_(other.status_) {
    other.key_ = nullptr;
  }
  ScopedKey& operator=(ScopedKey&& other) noexcept;
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  // RegOpenKeyExA; an empty handle when the key cannot be opened.
  static ScopedKey Open(const char* subKey, REGSAM access = KEY_READ);
  // RegCreateKeyExA, making the key and its parents when missing.
  static ScopedKey Create(const char* subKey, REGSAM access = KEY_WRITE);

  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }
  // What the open or create call returned.
  LONG status() const { return status_; }
  void Close();

  // The text of a string value (REG_SZ or REG_EXPAND_SZ, not expanded) up to its first
  // zero byte; nothing when the value is missing, of another type or unreadable.
  std::optional<std::string> ReadString(const char* name) const;
  // Stores text as REG_SZ with its terminating zero byte.
  LONG WriteString(const char* name, const std::string& text) const;

 private:
  HKEY key_ = nullptr;
  LONG status_ = ERROR_INVALID_HANDLE;
};

// One value in one call: the key is opened (or created) and closed around it.
std::optional<std::string> ReadStringValue(const char* subKey, const char* name);
LONG WriteStringValue(const char* subKey, const char* name, const std::string& text);

}  // namespace tevra::win
