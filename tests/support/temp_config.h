/*
 * Makes a unique folder with mkdtemp, remembers any earlier values of both variables, and on
 * destruction restores or unsets them before deleting the folder. The accessors give paths under
 * that folder, and copying is deleted so only one object restores and removes.
 */
#pragma once
// Points XDG_CONFIG_HOME and XDG_STATE_HOME at a fresh temporary folder for the life of
// the object, so no test ever touches the real home folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace tevra::test {

class TempConfig {
 public:
  TempConfig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tevra-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    // Records whether each variable was set at all, so the destructor can tell an empty earlier
    // value from none and unset the variable in the latter case.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old, hadOld_ = true;
    if (const char* old = std::getenv("XDG_STATE_HOME")) oldState_ = old, hadOldState_ = true;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    setenv("XDG_STATE_HOME", stateDir().c_str(), 1);
  }
  ~TempConfig() {
    if (hadOld_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (hadOldState_) setenv("XDG_STATE_HOME", oldState_.c_str(), 1);
    else unsetenv("XDG_STATE_HOME");
    std::error_code ec;
    // Gives the owner full rights on the folder first, so remove_all can still enter it if they
    // were narrowed; errors land in ec, so cleanup never throws.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  TempConfig(const TempConfig&) = delete;
  TempConfig& operator=(const TempConfig&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path storeFile() const { return dir_ / "tevra" / "user.reg"; }
  std::filesystem::path stateDir() const { return dir_ / "state"; }
  std::filesystem::path captureFolder() const { return stateDir() / "tevra" / "captures"; }

 private:
  std::filesystem::path dir_;
  std::string old_;
  bool hadOld_ = false;
  std::string oldState_;
  bool hadOldState_ = false;
};

}  // namespace tevra::test
