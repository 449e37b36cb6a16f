/*
 * Implements ScopedKey, which owns one key handle under HKEY_CURRENT_USER. Open and Create record
 * the call's status and leave the handle null on failure; Close and the destructor release it, and
 * a move hands it over and leaves the source empty. ReadString and WriteString work only on an
 * open handle. The free functions open or create a key, make one call, and close it when the
 * temporary goes away.
 */
#include "platform/registry/string_value.h"

namespace tevra::win {

// Closes this object's own handle first so it is not leaked; the self-check keeps a self-move from
// closing the very handle it would take over.
ScopedKey& ScopedKey::operator=(ScopedKey&& other) noexcept {
  if (this != &other) {
    Close();
    key_ = other.key_;
    status_ = other.status_;
    other.key_ = nullptr;
  }
  return *this;
}

ScopedKey ScopedKey::Open(const char* subKey, REGSAM access) {
  ScopedKey key;
  key.status_ = RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, access, &key.key_);
  // Null on failure, so the destructor never closes a handle that the call did not give.
  if (key.status_ != ERROR_SUCCESS) key.key_ = nullptr;
  return key;
}

ScopedKey ScopedKey::Create(const char* subKey, REGSAM access) {
  ScopedKey key;
  key.status_ = RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, "", REG_OPTION_NON_VOLATILE, access,
                                nullptr, &key.key_, nullptr);
  if (key.status_ != ERROR_SUCCESS) key.key_ = nullptr;
  return key;
}

void ScopedKey::Close() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

std::optional<std::string> ScopedKey::ReadString(const char* name) const {
  if (!key_) return std::nullopt;
  // The value may grow between asking its size and reading it (another process
  // saving): ask again then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return std::nullopt;
    }
    // Sized to what the first query reported; if the value grew since, the second query gives
    // ERROR_MORE_DATA and the loop asks again, up to four times in all.
    std::string data(size, '\0');
    const LONG status = RegQueryValueExA(key_, name, nullptr, &type,
                                         reinterpret_cast<BYTE*>(data.data()), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return std::nullopt;
    }
    data.resize(size);
    // Drops the terminator and anything after an embedded zero: "a\0b\0" of size 4 becomes "a".
    if (auto zero = data.find('\0'); zero != std::string::npos) data.resize(zero);
    return data;
  }
  return std::nullopt;
}

LONG ScopedKey::WriteString(const char* name, const std::string& text) const {
  if (!key_) return ERROR_INVALID_HANDLE;
  // The +1 counts the terminating zero that c_str() supplies.
  return RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

std::optional<std::string> ReadStringValue(const char* subKey, const char* name) {
  return ScopedKey::Open(subKey).ReadString(name);
}

LONG WriteStringValue(const char* subKey, const char* name, const std::string& text) {
  ScopedKey key = ScopedKey::Create(subKey);
  return key ? key.WriteString(name, text) : key.status();
}

}  // namespace tevra::win
