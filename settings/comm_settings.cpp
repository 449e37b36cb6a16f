#include "settings/comm_settings.h"

#include <string>
#include <utility>

namespace tevra {

namespace {

std::string ReadText(win::HKEY key, const char* name) {
  char text[256];
  ReadRegString(key, name, text);
  return text;
}

std::int32_t ReadNumber(win::HKEY key, const char* name) {
  char text[256];
  ReadRegString(key, name, text);
  return DecimalValue(text);
}

}  // namespace

void CommSettings::LoadCommSettings() {
  *this = CommSettings();
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kCommSettingsKey, 0, win::KEY_READ, &key) !=
      win::ERROR_SUCCESS) {
    return;
  }
  // A missing value empties its field (0 for the numbers): the default does not
  // survive once the key exists.
  m_strPort = ReadText(key, "port");
  m_nTimeout = ReadNumber(key, "timeout");
  m_strBaudRate = ReadText(key, "baudrate");
  m_strByteSize = ReadText(key, "bytesize");
  m_strStopBits = ReadText(key, "stopbits");
  m_strParity = ReadText(key, "parity");
  m_strFlowControl = ReadText(key, "Xonoff");
  // Read as "Delay", written as "delay": names compare without case, so both are
  // the same value.
  m_nDelay = ReadNumber(key, "Delay");
  win::RegCloseKey(key);
}

bool CommSettings::SaveCommSettings() const {
  // One save is one change of the file: the eight values go in together, or none when
  // the file cannot be written. A value the store refuses is still skipped alone, and
  // the save then counts as failed.
  win::RegTransaction save;
  win::HKEY key = nullptr;
  win::DWORD disposition = 0;
  if (win::RegCreateKeyExA(win::HKEY_CURRENT_USER, kCommSettingsKey, 0, "",
                           win::REG_OPTION_NON_VOLATILE, win::KEY_WRITE, nullptr, &key,
                           &disposition) != win::ERROR_SUCCESS) {
    return false;
  }
  // A write that fails is skipped; the others still go in.
  const std::pair<const char*, std::string> values[] = {
      {"port", m_strPort},
      {"timeout", std::to_string(m_nTimeout)},
      {"baudrate", m_strBaudRate},
      {"bytesize", m_strByteSize},
      {"stopbits", m_strStopBits},
      {"parity", m_strParity},
      {"delay", std::to_string(m_nDelay)},
      {"Xonoff", m_strFlowControl},
  };
  bool all = true;
  for (const auto& [name, text] : values)
    all = WriteRegString(key, name, text.c_str()) == win::ERROR_SUCCESS && all;
  win::RegCloseKey(key);
  return save.Commit() == win::ERROR_SUCCESS && all;
}

}  // namespace tevra
