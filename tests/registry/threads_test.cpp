/*
 * Three threads store 40 values each under one key at the same time. Thread 0 groups every two
 * puts into a RegTransaction and commits it, and every thread reads each value back right after
 * storing it. Once all threads have joined, the key must hold exactly 3 × 40 = 120 values, so a
 * lost write or a commit that dropped another thread's change shows in the count.
 */
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "store_helpers.h"
#include "support/temp_config.h"

namespace tevra::win {
namespace {

TEST(RegistryThreads, ThreadsStoringAtOnceLoseNothing) {
  test::TempConfig config;
  constexpr int kThreads = 3;
  constexpr int kEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; i += 2) {
        // The first thread stores its values two at a time in a transaction, which
        // holds the store while the others wait.
        std::optional<RegTransaction> pair;
        // Only thread 0 opens a transaction; the others make plain puts while it is held.
        if (t == 0) pair.emplace();
        for (int j = i; j < i + 2; ++j) {
          std::string name = "t" + std::to_string(t) + "-" + std::to_string(j);
          EXPECT_EQ(test::PutValue("Software\\Threads", name.c_str(), REG_SZ, name + '\0'),
                    ERROR_SUCCESS);
          EXPECT_TRUE(test::GetValue("Software\\Threads", name.c_str()));
        }
        if (pair) {
          // Each pair is committed before the next pair starts, giving 20 commits for thread 0.
          EXPECT_EQ(pair->Commit(), ERROR_SUCCESS);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Threads", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, &values), ERROR_SUCCESS);
  EXPECT_EQ(values, static_cast<DWORD>(kThreads * kEach));
  RegCloseKey(key);
}

}  // namespace
}  // namespace tevra::win
