#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>

#include "platform/ui/ui_thread.h"
#include "support/wait_until.h"

namespace tevra {
namespace {

// Program exit while a worker waits for the user-interface thread, which no longer
// runs its event loop: the worker is let go and its call never runs.
TEST(UiThread, AbandonedCallsReturnAtOnceWithoutRunning) {
  std::atomic<int> ran{0};
  EXPECT_TRUE(RunOnUiThread([&] { ++ran; }));  // on the thread itself: at once
  EXPECT_EQ(ran, 1);

  std::atomic<int> result{-1};
  std::thread worker([&] { result = RunOnUiThread([&] { ++ran; }) ? 1 : 0; });
  // No events are processed here, so the call stays pending.
  EXPECT_FALSE(test::WaitUntil([&] { return result != -1; }, std::chrono::milliseconds(200)));
  AbandonUiCalls();
  worker.join();
  EXPECT_EQ(result, 0);

  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(RunOnUiThread([&] { ++ran; }));
  std::thread late([&] { result = RunOnUiThread([&] { ++ran; }) ? 1 : 0; });
  late.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace tevra
