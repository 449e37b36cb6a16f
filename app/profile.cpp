#include "app/profile.h"

#include <string>
#include <vector>

#include <QFile>

#include "platform/registry/registry.h"

namespace tevra {

using namespace win;

namespace {

std::string SectionPath(const char* section) {
  return std::string(kProfileKey) + "\\" + section;
}

// Reads one value's bytes; false when the key or value is missing.
bool QueryValue(const char* section, const QString& entry, DWORD* type, std::vector<BYTE>& data) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SectionPath(section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  const QByteArray name = entry.toUtf8();
  DWORD size = 0;
  LONG result = RegQueryValueExA(key, name.constData(), nullptr, type, nullptr, &size);
  if (result == ERROR_SUCCESS) {
    data.resize(size);
    result = RegQueryValueExA(key, name.constData(), nullptr, type, data.data(), &size);
    data.resize(size);
  }
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

HKEY CreateSection(const char* section) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, SectionPath(section).c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

}  // namespace

QString GetProfileString(const char* section, const QString& entry) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (!QueryValue(section, entry, &type, data) || (type != REG_SZ && type != REG_EXPAND_SZ))
    return {};
  std::string bytes(data.begin(), data.end());
  if (const auto zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

int GetProfileInt(const char* section, const QString& entry, int defaultValue) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (!QueryValue(section, entry, &type, data) || type != REG_DWORD || data.size() != 4)
    return defaultValue;
  const DWORD value = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
  return static_cast<int>(value);
}

void WriteProfileInt(const char* section, const QString& entry, int value) {
  HKEY key = CreateSection(section);
  if (!key) return;
  const DWORD v = static_cast<DWORD>(value);
  const BYTE data[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
  RegSetValueExA(key, entry.toUtf8().constData(), 0, REG_DWORD, data, 4);
  RegCloseKey(key);
}

void ReplaceProfileSection(const char* section, const QString& entryPattern,
                           const QStringList& values) {
  RegDeleteTreeA(HKEY_CURRENT_USER, SectionPath(section).c_str());
  if (values.isEmpty()) return;
  HKEY key = CreateSection(section);
  if (!key) return;
  for (int i = 0; i < values.size(); ++i) {
    const QByteArray bytes = QFile::encodeName(values[i]);
    RegSetValueExA(key, entryPattern.arg(i + 1).toUtf8().constData(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(bytes.constData()),
                   static_cast<DWORD>(bytes.size() + 1));
  }
  RegCloseKey(key);
}

void UnregisterProfile() {
  RegDeleteTreeA(HKEY_CURRENT_USER, kProfileKey);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subKeys = 1, values = 1;
  const bool empty = RegQueryInfoKeyA(key, &subKeys, &values) == ERROR_SUCCESS && subKeys == 0 && values == 0;
  RegCloseKey(key);
  if (empty) RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryKeyPath);
}

}  // namespace tevra
