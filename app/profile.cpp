/*
 * Keeps the profile in the per-user registry, one subkey per section under kProfileKey. Strings
 * pass through the file-name byte conversion both ways; integers are REG_DWORD values built byte
 * by byte in little-endian order. A section is replaced inside a registry transaction.
 * Unregistering removes the profile key, then the key above it only when a query shows it holds no
 * subkeys and no values.
 */
#include "app/profile.h"

#include <string>

#include "platform/mbcs/file_name.h"
#include "platform/registry/string_value.h"

namespace tevra {

using namespace win;

namespace {

// The section "Recent File List" gives kProfileKey, a backslash, then that name.
std::string SectionPath(const char* section) { return std::string(kProfileKey) + "\\" + section; }

}  // namespace

QString GetProfileString(const char* section, const QString& entry) {
  const auto text = ReadStringValue(SectionPath(section).c_str(), entry.toUtf8().constData());
  return text ? FileNameFromBytes(QByteArray::fromStdString(*text)) : QString();
}

int GetProfileInt(const char* section, const QString& entry, int defaultValue) {
  const ScopedKey key = ScopedKey::Open(SectionPath(section).c_str());
  if (!key) return defaultValue;
  BYTE data[4] = {};
  DWORD size = sizeof data;
  DWORD type = REG_NONE;
  // A missing key, a failed query, a type other than REG_DWORD or a size other than 4 all give
  // defaultValue.
  if (RegQueryValueExA(key.get(), entry.toUtf8().constData(), nullptr, &type, data, &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != 4)
    return defaultValue;
  // Bytes {0x2C, 0x01, 0, 0} give 300.
  const DWORD value = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 |
                      DWORD(data[3]) << 24;
  return static_cast<int>(value);
}

void WriteProfileInt(const char* section, const QString& entry, int value) {
  const ScopedKey key = ScopedKey::Create(SectionPath(section).c_str());
  if (!key) return;
  const DWORD v = static_cast<DWORD>(value);
  // Negative numbers survive the round trip: -1 is stored as four 0xFF bytes and read back as -1
  // through the int cast.
  const BYTE data[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
  RegSetValueExA(key.get(), entry.toUtf8().constData(), 0, REG_DWORD, data, 4);
}

void ReplaceProfileSection(const char* section, const QString& entryPattern,
                           const QStringList& values) {
  // The old section goes and the new one comes in one change of the file.
  RegTransaction replace;
  // The section is deleted first, so File entries beyond the new count do not linger; an empty
  // list leaves no section at all.
  RegDeleteTreeA(HKEY_CURRENT_USER, SectionPath(section).c_str());
  if (!values.isEmpty()) {
    const ScopedKey key = ScopedKey::Create(SectionPath(section).c_str());
    if (!key) return;
    for (int i = 0; i < values.size(); ++i) {
      // Entries are numbered from 1: three values become File1, File2 and File3.
      key.WriteString(entryPattern.arg(i + 1).toUtf8().constData(),
                      FileNameBytes(values[i]).toStdString());
    }
  }
  replace.Commit();
}

void UnregisterProfile() {
  RegDeleteTreeA(HKEY_CURRENT_USER, kProfileKey);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  DWORD subKeys = 1, values = 1;
  // Empty requires a successful query that reports zero subkeys and zero values; a failed query
  // keeps the key.
  const bool empty = RegQueryInfoKeyA(key, &subKeys, &values) == ERROR_SUCCESS && subKeys == 0 &&
                     values == 0;
  RegCloseKey(key);
  if (empty) RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryKeyPath);
}

}  // namespace tevra
