#pragma once
// The eight communication settings and their per-user store.
#include <cstdint>
#include <string>

#include "platform/registry/registry.h"

namespace tevra {

// Texts are byte strings in code page 936, exactly as the store held them.
struct CommSettings {
  std::string m_strPort = "COM1";
  std::string m_strBaudRate = "9600";
  std::string m_strByteSize = "8";
  std::string m_strParity = "None";
  std::string m_strStopBits = "1";
  std::string m_strFlowControl = "XonXoff";
  std::int32_t m_nTimeout = 10;
  std::int32_t m_nDelay = 100;

  // Defaults, then whatever the key holds; every read replaces its field.
  void LoadCommSettings();
  // All eight values to the key, creating it, as one change of the store. False when
  // they could not all be stored (the store cannot be written, the disk is full); the
  // caller says so, as nothing else does.
  bool SaveCommSettings() const;

  bool operator==(const CommSettings&) const = default;
};

constexpr const char* kCommSettingsKey = "Software\\TEVRA\\TotalStation";

// text must hold at least 256 bytes.
void ReadRegString(win::HKEY key, const char* name, char* text);
win::LONG WriteRegString(win::HKEY key, const char* name, const char* text);
void TrimValue(char* text);
// The C library's atoi: white space, sign, digits; wraps in 32 bits.
std::int32_t DecimalValue(const char* text);

}  // namespace tevra
