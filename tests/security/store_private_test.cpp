// The per-user store holds what the user configured; other users of the machine may
// not read it, whatever umask the program was started with.
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "settings/comm_settings.h"
#include "support/temp_config.h"

namespace tevra::test {
namespace {

namespace fs = std::filesystem;

unsigned Mode(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 07777;
  return info.st_mode & 07777;
}

TEST(StorePrivacy, FolderAndFilesAreTheUsersAloneUnderAnyUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    TempConfig config;
    const mode_t previous = ::umask(mask);
    CommSettings settings;
    settings.m_strPort = "COM4";
    settings.SaveCommSettings();
    // A second save replaces the file: the replacement must be as private.
    settings.m_strPort = "COM5";
    settings.SaveCommSettings();
    ::umask(previous);

    ASSERT_TRUE(fs::exists(config.storeFile()));
    EXPECT_EQ(Mode(config.storeFile().parent_path()), 0700u);
    for (const auto& entry : fs::directory_iterator(config.storeFile().parent_path())) {
      SCOPED_TRACE(entry.path().filename().string());
      EXPECT_EQ(Mode(entry.path()) & 077, 0u);
    }
    EXPECT_EQ(Mode(config.storeFile()), 0600u);
  }
}

// A store that the user once left readable by others is private again after the
// next change.
TEST(StorePrivacy, AStoreLeftReadableBecomesPrivateAtTheNextChange) {
  TempConfig config;
  CommSettings settings;
  settings.SaveCommSettings();
  fs::permissions(config.storeFile(), fs::perms(0644));
  settings.m_strPort = "COM2";
  settings.SaveCommSettings();
  EXPECT_EQ(Mode(config.storeFile()), 0600u);
}

}  // namespace
}  // namespace tevra::test
