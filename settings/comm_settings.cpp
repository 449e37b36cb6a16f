#include "settings/comm_settings.h"

#include <string>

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

void CommSettings::SaveCommSettings() const {
  // One save is one change of the file: the eight values go in together, or none when
  // the file cannot be written. A value the store refuses is still skipped alone.
  win::RegTransaction save;
  win::HKEY key = nullptr;
  win::DWORD disposition = 0;
  if (win::RegCreateKeyExA(win::HKEY_CURRENT_USER, kCommSettingsKey, 0, "",
                           win::REG_OPTION_NON_VOLATILE, win::KEY_WRITE, nullptr, &key,
                           &disposition) != win::ERROR_SUCCESS) {
    return;
  }
  // A write that fails is skipped; the others still go in.
  WriteRegString(key, "port", m_strPort.c_str());
  WriteRegString(key, "timeout", std::to_string(m_nTimeout).c_str());
  WriteRegString(key, "baudrate", m_strBaudRate.c_str());
  WriteRegString(key, "bytesize", m_strByteSize.c_str());
  WriteRegString(key, "stopbits", m_strStopBits.c_str());
  WriteRegString(key, "parity", m_strParity.c_str());
  WriteRegString(key, "delay", std::to_string(m_nDelay).c_str());
  WriteRegString(key, "Xonoff", m_strFlowControl.c_str());
  win::RegCloseKey(key);
  save.Commit();
}

}  // namespace tevra
