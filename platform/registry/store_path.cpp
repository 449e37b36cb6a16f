/*
 * The store file's path: tevra/user.reg under the folder that files::XdgBaseFolder gives for
 * XDG_CONFIG_HOME.
 */
#include <string>

#include "platform/files/user_folders.h"
#include "platform/registry/registry.h"

namespace tevra::win {

std::string RegistryStorePath() {
  return (files::XdgBaseFolder("XDG_CONFIG_HOME", ".config") / "tevra" / "user.reg").string();
}

}  // namespace tevra::win
