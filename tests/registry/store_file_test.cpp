// The store file on disk: damaged files, folders that refuse writes, and what a
// reader finds after a writer was killed at any step of its write.
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "as_other_user.h"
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

// Collects the entries in the store's folder whose names start with "user.reg.damaged-", which is
// how the tests count the copies kept of a damaged store; directory_iterator gives them in no set
// order.
std::vector<fs::path> DamagedCopies(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("user.reg.damaged-")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// The seed is fixed at 1234, so every run writes the same bytes and a failure repeats. Each byte
// is the low 8 bits of one draw, so zero bytes, line ends and quotes can all appear.
std::string RandomBytes(std::size_t count) {
  std::mt19937 random(1234);
  std::string bytes(count, '\0');
  for (auto& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A whole header, one section and the value "a" set to "first", with every line ended. Cases
// append to it, so "a" stays readable whatever damage follows.
const std::string kGoodStart = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\T]\n\"a\"=\"first\"\n";

// One damage case. `text` is written as the whole store file, and `damaged` says whether a copy of
// it must be kept before the first rewrite.
struct DamageCase {
  const char* what;
  std::string text;
  bool damaged;
  std::vector<const char*> readable;  // value names under Software\T, each with "first"
};

// Each case checks three things. Reading alone must keep no copy. Two writes must leave exactly
// one copy for a damaged file and none for a whole one. Every value readable before the rewrite
// must still read the same after it.
TEST(StoreFile, DamagedFileIsReadAsFarAsItCanAndKeptBeforeTheFirstRewrite) {
  // "line of 10 MB" puts 10 << 20 = 10485760 bytes of 'x' on one line, which counts as damage, yet
  // "b" after it must still be read. The ""s suffix on "zero byte" keeps the embedded zero, which
  // a plain literal would end at. "wrong first line" takes substr(9), which drops "REGEDIT4\n".
  const std::vector<DamageCase> cases = {
      {"clean", kGoodStart + "\"b\"=\"first\"\n", false, {"a", "b"}},
      {"random bytes", RandomBytes(8192), true, {}},
      {"random bytes after a good part", kGoodStart + RandomBytes(8192), true, {"a"}},
      {"truncated line", kGoodStart + "\"b\"=\"fir", true, {"a"}},
      {"truncated hex list", kGoodStart + "\"b\"=hex:01,\\\n", true, {"a"}},
      {"hex list cut in its last line", kGoodStart + "\"b\"=hex:01,\\", true, {"a"}},
      // Editors often leave the last line without its line end: it is whole all the same.
      {"last line without its line end", kGoodStart + "\"b\"=\"first\"", false, {"a", "b"}},
      {"last line without its line end, CR LF file",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\T]\r\n\"a\"=\"first\"\r\n\"b\"=\"first\"",
       false,
       {"a", "b"}},
      {"last hex line without its line end",
       kGoodStart + "\"b\"=\"first\"\n\"h\"=hex:01,\\\n  02",
       false,
       {"a", "b"}},
      {"line of 10 MB",
       kGoodStart + std::string(10 << 20, 'x') + "\n\"b\"=\"first\"\n",
       true,
       {"a", "b"}},
      {"text of 10 MB in one value",
       kGoodStart + "\"big\"=\"" + std::string(10 << 20, 'y') + "\"\n\"b\"=\"first\"\n",
       false,
       {"a", "b"}},
      {"zero byte", kGoodStart + "\"z\"=\"x\0y\"\n\"b\"=\"first\"\n"s, true, {"a", "b"}},
      {"wrong first line",
       "REGEDIT5\n" + kGoodStart.substr(9) + "\"b\"=\"first\"\n",
       true,
       {"a", "b"}},
      {"first line is a section",
       "[HKEY_CURRENT_USER\\Software\\T]\n\"a\"=\"first\"\n",
       true,
       {"a"}},
      {"another root", kGoodStart + "[HKEY_LOCAL_MACHINE\\X]\n\"m\"=\"first\"\n", true, {"a"}},
      {"bad escape", kGoodStart + "\"e\"=\"\\n\"\n", true, {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh config per case, so neither files nor copies carry over from the case before.
    test::TempConfig config;
    // Writes the raw text straight to disk and bypasses the registry, so the store meets the
    // damage on its first read.
    test::WriteWholeFile(config.storeFile(), c.text);
    for (const char* name : c.readable) {
      EXPECT_EQ(GetValue("Software\\T", name), (StoredValue{REG_SZ, "first\0"s})) << name;
    }
    // Only a write may make the copy; a read must leave the folder as it was.
    EXPECT_TRUE(DamagedCopies(config.storeFile().parent_path()).empty()) << "kept on reading";

    ASSERT_EQ(PutValue("Software\\T", "new", REG_SZ, "second\0"s), ERROR_SUCCESS);
    // The second write rewrites a file that is now whole, so it must not add a second copy.
    ASSERT_EQ(PutValue("Software\\T", "newer", REG_SZ, "third\0"s), ERROR_SUCCESS);
    auto copies = DamagedCopies(config.storeFile().parent_path());
    if (c.damaged) {
      ASSERT_EQ(copies.size(), 1u) << "one copy, made before the first rewrite only";
      // EXPECT_TRUE on == keeps a failure from printing both texts, which can be over 10 MB each.
      EXPECT_TRUE(test::ReadWholeFile(copies.front()) == c.text) << "copy differs";
    } else {
      EXPECT_TRUE(copies.empty());
    }
    // The rewrite carries over everything that was readable, so these must still hold "first".
    for (const char* name : c.readable) {
      EXPECT_EQ(GetValue("Software\\T", name), (StoredValue{REG_SZ, "first\0"s})) << name;
    }
    EXPECT_EQ(GetValue("Software\\T", "new"), (StoredValue{REG_SZ, "second\0"s}));
  }
}

// With a folder where the store file belongs, opening and creating a key must both fail. No handle
// may be handed out, and the folder must not be removed or replaced.
TEST(StoreFile, StoreThatIsAFolderFailsCleanlyAndIsLeftAlone) {
  test::TempConfig config;
  fs::create_directories(config.storeFile());
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, "", 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(key, nullptr);
  EXPECT_TRUE(fs::is_directory(config.storeFile()));
}

// A store kept among dotfiles is a link to the real file: a save replaces that file,
// atomically in its own folder, and the link stays a link.
TEST(StoreFile, AStoreThatIsALinkStaysOneAndItsTargetIsWritten) {
  test::TempConfig config;
  const fs::path dotfiles = config.dir() / "dotfiles";
  fs::create_directories(dotfiles);
  test::WriteWholeFile(dotfiles / "user.reg", kGoodStart);
  fs::create_directories(config.storeFile().parent_path());
  // The relative target resolves against the link's own folder. It reaches dotfiles only because
  // the store's folder sits directly under config.dir().
  fs::create_symlink("../dotfiles/user.reg", config.storeFile());

  ASSERT_EQ(PutValue("Software\\T", "b", REG_SZ, "second\0"s), ERROR_SUCCESS);
  EXPECT_TRUE(fs::is_symlink(config.storeFile()));
  const std::string written = test::ReadWholeFile(dotfiles / "user.reg");
  // The target now holds "a" unchanged, followed by the new "b".
  EXPECT_NE(written.find("\"a\"=\"first\"\n\"b\"=\"second\"\n"), std::string::npos) << written;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dotfiles))
    names.push_back(entry.path().filename().string());
  // Nothing but user.reg remains beside the target, so no temporary file or damaged copy was left
  // there.
  EXPECT_EQ(names, std::vector<std::string>{"user.reg"});
}

TEST(StoreFile, ReadOnlyFolderStillReadsAndRefusesChanges) {
  test::TempConfig config;
  ASSERT_EQ(PutValue("Software\\T", "a", REG_SZ, "first\0"s), ERROR_SUCCESS);
  const std::string before = test::ReadWholeFile(config.storeFile());
  // Mode 0500 leaves the folder readable and searchable but not writable: the store can still be
  // read, but no new file can be made beside it.
  fs::permissions(config.storeFile().parent_path(), fs::perms(0500));
  // Root ignores permission bits, so the checks run without root powers. The call returns false
  // when that cannot be arranged, and the test then skips.
  bool ran = test::RunWithoutRootPowers(config.dir(), [&] {
    EXPECT_EQ(GetValue("Software\\T", "a"), (StoredValue{REG_SZ, "first\0"s}));
    HKEY key = nullptr;
    // An existing key opens for writing; the write itself then fails.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, "", 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size of 2 covers "x" and its terminating zero.
    EXPECT_EQ(RegSetValueExA(key, "a", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, "", 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_ACCESS_DENIED);
    // The refused calls left the file byte for byte as it was.
    EXPECT_EQ(test::ReadWholeFile(config.storeFile()), before);
  });
  if (!ran) GTEST_SKIP() << "cannot drop root powers here";
}

// Mode 0200 makes the store write-only, so it cannot be read. A write must then fail rather than
// replace the file with one built without its contents.
TEST(StoreFile, UnreadableStoreIsNeverReplaced) {
  test::TempConfig config;
  ASSERT_EQ(PutValue("Software\\T", "a", REG_SZ, "first\0"s), ERROR_SUCCESS);
  const std::string before = test::ReadWholeFile(config.storeFile());
  fs::permissions(config.storeFile(), fs::perms(0200));
  bool ran = test::RunWithoutRootPowers(config.dir(), [&] {
    EXPECT_FALSE(GetValue("Software\\T", "a"));
    EXPECT_EQ(PutValue("Software\\T", "b", REG_SZ, "x\0"s), ERROR_ACCESS_DENIED);
  });
  if (!ran) GTEST_SKIP() << "cannot drop root powers here";
  // Gives read permission back so this process can compare the file with what it held before.
  fs::permissions(config.storeFile(), fs::perms(0600));
  EXPECT_EQ(test::ReadWholeFile(config.storeFile()), before);
}

// The step at which the forked writer kills itself; set before fork.
store::StoreWriteStep g_killAt;

// Called by the store at each step of a write. SIGKILL cannot be caught, so the writer dies there
// with no cleanup, as in a crash. The forked child inherits g_killAt as set before fork.
void KillAtStep(store::StoreWriteStep step) {
  if (step == g_killAt) raise(SIGKILL);
}

TEST(StoreFile, WriterKilledAtAnyStepLeavesTheOldFileOrTheNew) {
  // Runs every write step for a whole store and for a damaged one.
  for (bool damagedBefore : {false, true}) {
    for (int s = 0; s < store::kStoreWriteStepCount; ++s) {
      const auto step = static_cast<store::StoreWriteStep>(s);
      SCOPED_TRACE(testing::Message() << "step " << s << (damagedBefore ? " damaged" : ""));
      test::TempConfig config;
      // Prepending "junk\n" damages the file, but the section after it still yields "a" = "first".
      const std::string start = damagedBefore ? "junk\n" + kGoodStart
                                              : kGoodStart;  // "a"="first" either way
      test::WriteWholeFile(config.storeFile(), start);

      g_killAt = step;
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The hook is set only in the child, so the parent's own writes run without it.
        store::SetStoreWriteHook(KillAtStep);
        // A value of 5000 'n' plus its terminator, large enough that it cannot be mistaken for the
        // old "first".
        PutValue("Software\\T", "a", REG_SZ, std::string(5000, 'n') + '\0');
        // _exit skips the test framework's teardown and atexit handlers in the forked copy.
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      // The store reaches kDamagedKept only when the file was damaged. For a whole file at that
      // step the child is never killed, exits normally, and its write completes. Example:
      // damagedBefore false with step kDamagedKept gives reachable false.
      const bool reachable = damagedBefore || step != store::StoreWriteStep::kDamagedKept;
      EXPECT_EQ(reachable, WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

      // The new file is in place once the kill came at or after kRenamed, or when the write ran to
      // its end because the step was never reached.
      const bool renamed = step >= store::StoreWriteStep::kRenamed || !reachable;
      const std::string text = test::ReadWholeFile(config.storeFile());
      if (renamed) {
        EXPECT_EQ(GetValue("Software\\T", "a"),
                  (StoredValue{REG_SZ, std::string(5000, 'n') + '\0'}));
        EXPECT_TRUE(text.starts_with("REGEDIT4\n")) << text.substr(0, 40);
      } else {
        // Killed before the rename, the store must be byte for byte the file written at the start.
        EXPECT_EQ(text, start);
      }
      // The next writer finds the lock free and clears the dead writer's leftovers.
      ASSERT_EQ(PutValue("Software\\T", "b", REG_SZ, "later\0"s), ERROR_SUCCESS);
      EXPECT_EQ(GetValue("Software\\T", "b"), (StoredValue{REG_SZ, "later\0"s}));
      for (const auto& entry : fs::directory_iterator(config.storeFile().parent_path())) {
        // Temporary files named "user.reg.tmp-" by the dead writer must be gone after the next
        // write.
        EXPECT_FALSE(entry.path().filename().string().starts_with("user.reg.tmp-")) << entry.path();
      }
      if (damagedBefore) {
        auto copies = DamagedCopies(config.storeFile().parent_path());
        ASSERT_FALSE(copies.empty());
        // The copy kept for a damaged store must equal the damaged text exactly.
        EXPECT_EQ(test::ReadWholeFile(copies.front()), start);
      }
    }
  }
}

// Two forked processes each store 200 distinct names under Software\Race at the same time, and
// then the parent reads back all 400. A change that one process overwrote from a stale copy of the
// store would show up as a missing name.
TEST(StoreFile, TwoProcessesStoringAtOnceLoseNothing) {
  test::TempConfig config;
  constexpr int kEach = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < kEach; ++i) {
        std::string name = "p" + std::to_string(p) + "-" + std::to_string(i);
        // The != 0 adds 1 for each put that returned any status other than success; the child's
        // exit code then reports whether any failed.
        failures += PutValue("Software\\Race", name.c_str(), REG_SZ, name + '\0') != 0;
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kEach; ++i) {
      std::string name = "p" + std::to_string(p) + "-" + std::to_string(i);
      EXPECT_EQ(GetValue("Software\\Race", name.c_str()), (StoredValue{REG_SZ, name + '\0'}));
    }
  }
}

}  // namespace
}  // namespace tevra::win
