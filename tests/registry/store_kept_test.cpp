// The parsed store kept in memory: every change to the file, by any process and in
// any way, is seen at the next call; large and damaged files read in full.
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/registry.h"
#include "store_helpers.h"
#include "support/temp_config.h"

namespace tevra::win {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::GetValue;
using test::PutValue;
using test::StoredValue;

const std::string kStore = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\T]\n\"v\"=\"1111\"\n";

// Runs `change` in a child process, as another program would change the store.
void InAnotherProcess(const std::function<void()>& change) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    change();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(KeptStore, AChangeByAnotherProcessIsSeenAtTheNextCall) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    std::optional<StoredValue> seen;
  };
  const Case cases[] = {
      {"a registry call", [](const fs::path&) { PutValue("Software\\T", "v", REG_SZ, "2222\0"s); },
       StoredValue{REG_SZ, "2222\0"s}},
      // Same inode, same size, and the old modification time put back: only the
      // status-change time, or the bytes themselves, can tell.
      {"rewritten in place with the same size and time",
       [](const fs::path& file) {
         struct stat before {};
         stat(file.c_str(), &before);
         std::string text = kStore;
         text.replace(text.find("1111"), 4, "3333");
         test::WriteWholeFile(file, text);
         const timespec times[2] = {before.st_atim, before.st_mtim};
         utimensat(AT_FDCWD, file.c_str(), times, 0);
       },
       StoredValue{REG_SZ, "3333\0"s}},
      {"removed", [](const fs::path& file) { fs::remove(file); }, std::nullopt},
      {"replaced by a damaged file",
       [](const fs::path& file) { test::WriteWholeFile(file, kStore + "\"w\"=\"cut"); },
       StoredValue{REG_SZ, "1111\0"s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempConfig config;
    test::WriteWholeFile(config.storeFile(), kStore);
    ASSERT_EQ(GetValue("Software\\T", "v"), (StoredValue{REG_SZ, "1111\0"s}));
    InAnotherProcess([&] { c.change(config.storeFile()); });
    EXPECT_EQ(GetValue("Software\\T", "v"), c.seen);
    // And this process's next change is made on what the file now holds.
    ASSERT_EQ(PutValue("Software\\T", "mine", REG_SZ, "x\0"s), ERROR_SUCCESS);
    EXPECT_EQ(GetValue("Software\\T", "v"), c.seen);
    std::string file = test::ReadWholeFile(config.storeFile());
    const bool oldTextSeen = c.seen == StoredValue{REG_SZ, "1111\0"s};
    EXPECT_EQ(file.find("1111") != std::string::npos, oldTextSeen) << file;
  }
}

// Many keys, many values in one key, long damage and a path deeper than keys go: all
// read, and one change writes every readable key back.
TEST(KeptStore, LargeAndDamagedStoresReadInFull) {
  constexpr int kKeys = 20000;
  constexpr int kValues = 20000;
  std::string text = "REGEDIT4\n\n";
  for (int k = 0; k < kKeys; ++k) {
    text += "[HKEY_CURRENT_USER\\Software\\Many\\Key" + std::to_string(k) + "]\n\"Name\"=\"" +
            std::to_string(k) + "\"\n\n";
  }
  text += "[HKEY_CURRENT_USER\\Software\\Wide]\n";
  for (int v = 0; v < kValues; ++v) text += "\"V" + std::to_string(v) + "\"=dword:1\n";
  std::mt19937 random(99);
  std::string damage(2 << 20, '\0');
  for (auto& b : damage) b = static_cast<char>(random() & 0xFF);
  text += damage + "\n";
  text += "[HKEY_CURRENT_USER";
  for (int level = 0; level < 600; ++level) text += "\\d";
  text += "]\n\"deep\"=\"x\"\n";
  text += "[HKEY_CURRENT_USER\\Software\\Last]\n\"v\"=\"end\"";

  test::TempConfig config;
  test::WriteWholeFile(config.storeFile(), text);
  EXPECT_EQ(GetValue("Software\\Many\\KEY19999", "name"), (StoredValue{REG_SZ, "19999\0"s}));
  EXPECT_EQ(GetValue("Software\\Wide", "v19999"), (StoredValue{REG_DWORD, "\1\0\0\0"s}));
  EXPECT_EQ(GetValue("Software\\Last", "v"), (StoredValue{REG_SZ, "end\0"s}));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Many", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD subKeys = 0;
  EXPECT_EQ(RegQueryInfoKeyA(key, &subKeys, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(subKeys, static_cast<DWORD>(kKeys));
  RegCloseKey(key);

  ASSERT_EQ(PutValue("Software\\Many\\Key0", "Name", REG_SZ, "changed\0"s), ERROR_SUCCESS);
  const std::string written = test::ReadWholeFile(config.storeFile());
  EXPECT_NE(written.find("[HKEY_CURRENT_USER\\Software\\Many\\Key19999]\n\"Name\"=\"19999\""),
            std::string::npos);
  EXPECT_NE(written.find("\"V19999\"=dword:00000001"), std::string::npos);
  EXPECT_NE(written.find("\"Name\"=\"changed\""), std::string::npos);
  EXPECT_EQ(written.find("\\d\\d\\d"), std::string::npos) << "a path too deep was kept";
}

}  // namespace
}  // namespace tevra::win
