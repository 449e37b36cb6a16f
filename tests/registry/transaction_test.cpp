// Several changes as one: a transaction reaches the file once, with all its changes or
// none, also when its writer is killed at any step of the write.
#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/registry.h"
#include "platform/registry/store_write_seam.h"
#include "store_helpers.h"
#include "support/temp_config.h"

namespace tevra::win {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::GetValue;
using test::PutValue;
using test::StoredValue;

// Counts kRenamed steps, one for each time the store file is replaced.
int g_renames = 0;
store::StoreWriteStep g_killAt;

void CountRenames(store::StoreWriteStep step) {
  if (step == store::StoreWriteStep::kRenamed) ++g_renames;
}

void KillAtStep(store::StoreWriteStep step) {
  if (step == g_killAt) raise(SIGKILL);
}

// Replaces key T's values a, b, c with new texts and drops key Old, as one change.
LONG ChangeEverything(const std::string& text, bool commit) {
  // The transaction is opened first so that every call below joins it. If the key cannot be made,
  // Commit's status is returned so the caller sees the failure.
  RegTransaction change;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, "", 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return change.Commit();
  }
  for (const char* name : {"a", "b", "c"}) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  }
  RegCloseKey(key);
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Old");
  // With commit false, the transaction leaves scope uncommitted and its changes must be dropped.
  return commit ? change.Commit() : ERROR_SUCCESS;
}

// Plain puts outside any transaction, so each one reaches the file at once.
void StoreOldValues() {
  for (const char* name : {"a", "b", "c"}) {
    ASSERT_EQ(PutValue("Software\\T", name, REG_SZ, "old\0"s), ERROR_SUCCESS);
  }
  ASSERT_EQ(PutValue("Software\\Old", "x", REG_SZ, "old\0"s), ERROR_SUCCESS);
}

// "old" when the store holds what StoreOldValues left, the new text when it holds all
// of ChangeEverything's changes, "mixed" otherwise.
std::string WhatTheStoreHolds(const std::string& newText) {
  const auto a = GetValue("Software\\T", "a");
  const bool oldKeyThere = GetValue("Software\\Old", "x").has_value();
  // allOld needs key Old present and allNew needs it gone. Example: a, b and c all new while Old
  // still holds x gives "mixed".
  bool allOld = oldKeyThere, allNew = !oldKeyThere;
  for (const char* name : {"a", "b", "c"}) {
    const auto value = GetValue("Software\\T", name);
    allOld = allOld && value == StoredValue{REG_SZ, "old\0"s};
    allNew = allNew && value == StoredValue{REG_SZ, newText + '\0'};
  }
  return allOld ? "old" : allNew ? "new" : "mixed";
}

// The writes, the refused call and a put to a new subkey share one transaction. Before Commit, the
// file holds none of them and no rename has happened. After it, exactly one rename has written
// them all.
TEST(RegTransaction, ChangesReachTheFileOnceAndTogether) {
  test::TempConfig config;
  StoreOldValues();
  g_renames = 0;
  store::SetStoreWriteHook(CountRenames);
  {
    RegTransaction change;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, "", 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "a", 0, REG_SZ, reinterpret_cast<const BYTE*>("new"), 4),
              ERROR_SUCCESS);
    // A call the store refuses answers for itself and spoils nothing else.
    EXPECT_EQ(RegSetValueExA(key, "bad\nname", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    ASSERT_EQ(PutValue("Software\\T\\Deeper", "d", REG_SZ, "new\0"s), ERROR_SUCCESS);
    // The transaction's own thread reads its changes; the file has none of them yet.
    EXPECT_EQ(GetValue("Software\\T", "a"), (StoredValue{REG_SZ, "new\0"s}));
    EXPECT_EQ(test::ReadWholeFile(config.storeFile()).find("Deeper"), std::string::npos);
    EXPECT_EQ(g_renames, 0);
    EXPECT_EQ(change.Commit(), ERROR_SUCCESS);
  }
  // The hook is cleared so later tests in this process are not counted.
  store::SetStoreWriteHook(nullptr);
  EXPECT_EQ(g_renames, 1);
  const std::string file = test::ReadWholeFile(config.storeFile());
  EXPECT_NE(file.find("\"a\"=\"new\""), std::string::npos) << file;
  // The subkey created inside the transaction was written as a section of its own.
  EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\T\\Deeper]\n\"d\"=\"new\""), std::string::npos)
      << file;
}

TEST(RegTransaction, WithoutCommitNothingChanges) {
  test::TempConfig config;
  StoreOldValues();
  const std::string before = test::ReadWholeFile(config.storeFile());
  // ChangeEverything without commit reports success, yet the file and every value must stay as
  // they were.
  ASSERT_EQ(ChangeEverything("dropped", false), ERROR_SUCCESS);
  EXPECT_EQ(test::ReadWholeFile(config.storeFile()), before);
  EXPECT_EQ(WhatTheStoreHolds("dropped"), "old");
}

TEST(RegTransaction, UnwritableStoreTakesTheCallsOneByOneAndSaysSo) {
  test::TempConfig config;
  // With the store path a folder, the create inside the transaction fails and Commit must report
  // failure too. The folder is left as it was.
  fs::create_directories(config.storeFile());  // the store file is a folder
  RegTransaction change;
  HKEY key = nullptr;
  EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, "", 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_NE(change.Commit(), ERROR_SUCCESS);
  EXPECT_TRUE(fs::is_directory(config.storeFile()));
}

// Same kill points as the store file test, but the write carries three value changes and a key
// deletion. Every case must read all old or all new, never "mixed".
TEST(RegTransaction, WriterKilledAtAnyStepLeavesAllOldOrAllNew) {
  for (bool damagedBefore : {false, true}) {
    for (int s = 0; s < store::kStoreWriteStepCount; ++s) {
      const auto step = static_cast<store::StoreWriteStep>(s);
      SCOPED_TRACE(testing::Message() << "step " << s << (damagedBefore ? " damaged" : ""));
      test::TempConfig config;
      StoreOldValues();
      if (damagedBefore) {
        // Prepending "junk\n" damages the file while the values after it stay readable, so the
        // damaged-copy step is reached.
        test::WriteWholeFile(config.storeFile(),
                             "junk\n" + test::ReadWholeFile(config.storeFile()));
      }
      const std::string newText(3000, 'n');
      g_killAt = step;
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        store::SetStoreWriteHook(KillAtStep);
        // The child's exit code reports whether the commit succeeded when it was not killed.
        _exit(ChangeEverything(newText, true) == ERROR_SUCCESS ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      // kDamagedKept happens only for a damaged store, so a whole store's child at that step runs
      // to the end and its change lands.
      const bool reachable = damagedBefore || step != store::StoreWriteStep::kDamagedKept;
      EXPECT_EQ(reachable, WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      const bool renamed = step >= store::StoreWriteStep::kRenamed || !reachable;
      // Killed before kRenamed the store must hold the old values; at or after it, or when never
      // killed, the new ones.
      EXPECT_EQ(WhatTheStoreHolds(newText), renamed ? "new" : "old");
    }
  }
}

}  // namespace
}  // namespace tevra::win
