#pragma once
// The framework's own profile in the per-user store: under HKEY_CURRENT_USER, the key
// kProfileKey with one subkey per section. Every failure
// is silent: a value that cannot be read gives the default, one that cannot be
// written is skipped.
#include <QString>
#include <QStringList>

namespace tevra {

constexpr const char* kProfileKey = "Software\\Local AppWizard-Generated Applications\\TEVRA";
constexpr const char* kRegistryKeyPath = "Software\\Local AppWizard-Generated Applications";

// Strings are file names: stored as the file system's bytes.
QString GetProfileString(const char* section, const QString& entry);
int GetProfileInt(const char* section, const QString& entry, int defaultValue);
void WriteProfileInt(const char* section, const QString& entry, int value);
// Removes the section and writes the values under entryPattern ("File%1", 1-based).
void ReplaceProfileSection(const char* section, const QString& entryPattern,
                           const QStringList& values);

// Removes the profile key, and the key above it when nothing else is left in it.
void UnregisterProfile();

}  // namespace tevra
