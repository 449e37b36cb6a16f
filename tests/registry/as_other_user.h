#pragma once
// File permissions do not stop root. A test of a read-only store run as root does its
// checks in a child process that has become an ordinary user first (and owns the
// temporary folder); anyone else runs them directly.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tevra::test {

// Returns false when the checks could not be run as an ordinary user.
inline bool RunWithoutRootPowers(const std::filesystem::path& ownDir,
                                 const std::function<void()>& checks) {
  if (geteuid() != 0) {
    checks();
    return true;
  }
  constexpr uid_t kNobody = 65534;
  std::error_code ec;
  if (chown(ownDir.c_str(), kNobody, kNobody) != 0) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ownDir, ec)) {
    if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
  }
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(77);
    checks();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "checks failed in the child";
  return true;
}

}  // namespace tevra::test
