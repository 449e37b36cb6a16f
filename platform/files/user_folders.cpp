/*
 * Finds the home folder and the XDG base folders from the environment first, falling back to the
 * account database; XdgBaseFolder builds on HomeFolder.
 */
#include "platform/files/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tevra::files {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // A failed lookup, a missing entry or an entry larger than the buffer gives an empty string, and
  // XdgBaseFolder then returns underHome as a relative path.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

std::filesystem::path XdgBaseFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return std::filesystem::path(HomeFolder()) / underHome;
}

}  // namespace tevra::files
