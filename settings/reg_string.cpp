#include <cstring>

#include "settings/comm_settings.h"

namespace tevra {

namespace {
constexpr win::DWORD kValueBufferSize = 255;
}  // namespace

void ReadRegString(win::HKEY key, const char* name, char* text) {
  text[0] = '\0';
  win::BYTE buffer[kValueBufferSize] = {};
  win::DWORD type = 0;
  win::DWORD size = kValueBufferSize;
  if (win::RegQueryValueExA(key, name, nullptr, &type, buffer, &size) != win::ERROR_SUCCESS) {
    return;
  }
  // Whatever the value's type, its bytes are taken as text; a full buffer has no
  // terminating zero, so the copy stops at its end.
  std::size_t length = 0;
  while (length < kValueBufferSize && buffer[length] != 0) ++length;
  std::memcpy(text, buffer, length);
  text[length] = '\0';
  TrimValue(text);
}

win::LONG WriteRegString(win::HKEY key, const char* name, const char* text) {
  return win::RegSetValueExA(key, name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(text),
                             static_cast<win::DWORD>(std::strlen(text) + 1));
}

}  // namespace tevra
