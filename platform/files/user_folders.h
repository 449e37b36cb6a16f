#pragma once
// The per-user base folders of the XDG rules. Read from the environment on every call:
// the environment decides, and tests change it.
#include <filesystem>
#include <string>

namespace tevra::files {

// $HOME when it is an absolute path, else the home folder of the user's account
// entry; empty when neither is known.
std::string HomeFolder();

// The value of `variable` (XDG_CONFIG_HOME, XDG_STATE_HOME ...) when it is an absolute
// path; else the home folder with `underHome` (".config", ".local/state"). A relative
// value is to be ignored, as the XDG rules say.
std::filesystem::path XdgBaseFolder(const char* variable, const char* underHome);

}  // namespace tevra::files
