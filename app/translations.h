#pragma once
namespace tevra {

// Makes Qt's own dialogs and buttons speak Simplified Chinese, like the rest of the
// program, whatever the user's locale. Once per process; false when Qt's translation
// file is not installed (the dialogs then stay in English).
bool InstallChineseTranslations();

}  // namespace tevra
