#include <cstdlib>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "platform/registry/registry.h"

namespace tevra::win {

std::string RegistryStorePath() {
  // Read on every call: the environment decides, and tests change it.
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;  // a relative value is to be ignored, as the XDG rules say
  } else {
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] == '/' ? home : "";
    if (homeDir.empty()) {
      struct passwd entry {};
      struct passwd* found = nullptr;
      char buffer[4096];
      if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
          found->pw_dir) {
        homeDir = found->pw_dir;
      }
    }
    base = homeDir + "/.config";
  }
  return base + "/tevra/user.reg";
}

}  // namespace tevra::win
