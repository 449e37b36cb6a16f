// Blocked port calls and what ends them: a byte, a hang-up, cancellation, the flow
// escapes. Each blocked call runs on a thread of its own while the test plays the
// instrument on the pseudo-terminal's master.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "comm/master_io.h"
#include "platform/comm/comm.h"
#include "support/pty_pair.h"
#include "support/wait_until.h"

namespace tevra::win {
namespace {

using namespace std::chrono_literals;

// Everything ReadFile gives back, carried out of the reading thread through the future.
struct ReadResult {
  BOOL ok;
  DWORD count;
  unsigned char byte;
};

class Blocking : public ::testing::Test {
 protected:
  void SetUp() override {
    // Share mode 0 means this fixture alone holds the port until TearDown.
    port_ = CreateFileA(pty_.path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetupComm(port_, 128, 128));
    COMMTIMEOUTS t{0, 0, 0, 0, 0};  // no time-out: reads wait for a byte
    ASSERT_TRUE(SetCommTimeouts(port_, &t));
  }
  void TearDown() override { CloseHandle(port_); }

  // std::launch::async puts the read on its own thread, which leaves the test thread free to play
  // the master. The future's destructor waits for that thread, so every read started must be ended
  // before the test returns, or the test hangs.
  std::future<ReadResult> ReadOneByte() {
    return std::async(std::launch::async, [this] {
      ReadResult r{};
      r.ok = ReadFile(port_, &r.byte, 1, &r.count, nullptr);
      return r;
    });
  }
  // False means the call is still blocked after waiting the given time.
  static bool Finished(std::future<ReadResult>& f, std::chrono::milliseconds within) {
    return f.wait_for(within) == std::future_status::ready;
  }

  test::PtyPair pty_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

TEST_F(Blocking, WithoutTimeoutAReadWaitsForTheByte) {
  auto read = ReadOneByte();
  // A second and a half of silence shows that no hidden time-out ends the read.
  EXPECT_FALSE(Finished(read, 1500ms));  // nothing came: still waiting
  ASSERT_TRUE(test::WriteMaster(pty_.master(), "Q"));
  ASSERT_TRUE(Finished(read, 10s));
  ReadResult r = read.get();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.count, 1u);
  EXPECT_EQ(r.byte, 'Q');
}

TEST_F(Blocking, HangUpFailsABlockedReadAtOnce) {
  auto read = ReadOneByte();
  EXPECT_FALSE(Finished(read, 200ms));
  pty_.CloseMaster();
  ASSERT_TRUE(Finished(read, 5s));
  EXPECT_FALSE(read.get().ok);
}

TEST_F(Blocking, HangUpFailsABlockedWrite) {
  // Nobody reads the master, so the kernel's buffers fill and the write blocks.
  auto write = std::async(std::launch::async, [this] {
    // One MiB is far more than the kernel's buffers take, so the call is still writing when the
    // master goes away.
    std::string data(1 << 20, 'w');
    DWORD n = 0;
    return WriteFile(port_, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
  });
  EXPECT_NE(write.wait_for(300ms), std::future_status::ready);
  pty_.CloseMaster();
  ASSERT_EQ(write.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(write.get());
}

TEST_F(Blocking, CancelFailsABlockedReadAndEveryLaterCall) {
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "CancelAllCommIo" : "CancelCommIo");
    if (all) {
      // As the end of the first round shows, a cancelled handle keeps failing, so the second round
      // needs a fresh handle.
      CloseHandle(port_);
      port_ = CreateFileA(pty_.path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    }
    auto read = ReadOneByte();
    EXPECT_FALSE(Finished(read, 200ms));
    if (all) CancelAllCommIo();
    else CancelCommIo(port_);
    ASSERT_TRUE(Finished(read, 5s));
    EXPECT_FALSE(read.get().ok);

    // A byte is already waiting, so the read below can only fail because of the cancel, not for
    // want of data.
    ASSERT_TRUE(test::WriteMaster(pty_.master(), "x"));
    unsigned char c = 0;
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(port_, &c, 1, &n, nullptr));
    EXPECT_FALSE(WriteFile(port_, "y", 1, &n, nullptr));
  }
}

// The bytes are handed on by the flush: WriteFile only gathers them.
TEST_F(Blocking, XoffHoldsWritesUntilXonOrCancel) {
  // SETXOFF makes output act as if XOFF had been received; it holds until SETXON.
  ASSERT_TRUE(EscapeCommFunction(port_, SETXOFF));
  auto write = std::async(std::launch::async, [this] {
    DWORD n = 0;
    BOOL ok = WriteFile(port_, "held", 4, &n, nullptr) && FlushFileBuffers(port_);
    return ok && n == 4;
  });
  // One byte is asked for within 300 ms; an empty answer means nothing passed while XOFF held.
  EXPECT_EQ(test::ReadMaster(pty_.master(), 1, 300ms), "");
  ASSERT_TRUE(EscapeCommFunction(port_, SETXON));
  EXPECT_EQ(test::ReadMaster(pty_.master(), 4), "held");
  ASSERT_EQ(write.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(write.get());

  // Held again, a blocked write gives up when the port is cancelled.
  ASSERT_TRUE(EscapeCommFunction(port_, SETXOFF));
  auto blocked = std::async(std::launch::async, [this] {
    DWORD n = 0;
    return WriteFile(port_, "lost", 4, &n, nullptr) && FlushFileBuffers(port_);
  });
  EXPECT_NE(blocked.wait_for(200ms), std::future_status::ready);
  CancelCommIo(port_);
  ASSERT_EQ(blocked.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(blocked.get());
}

TEST_F(Blocking, AWriteLargerThanTheKernelBufferArrivesWholeAcrossTheClose) {
  std::string data(256 * 1024, '\0');
  // A repeating A-to-W pattern, so a lost, doubled or reordered stretch changes the string.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + i % 23);
  auto writer = std::async(std::launch::async, [&] {
    DWORD n = 0;
    BOOL ok = WriteFile(port_, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
    // The writer thread closes the handle as soon as the write returns, while the test is still
    // reading the master.
    CloseHandle(port_);
    return ok && n == data.size();
  });
  EXPECT_EQ(test::ReadMaster(pty_.master(), data.size(), 30s), data);
  ASSERT_EQ(writer.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(writer.get());
  // TearDown calls CloseHandle unconditionally; on INVALID_HANDLE_VALUE it only fails, as
  // UnusableHandlesFail checks.
  port_ = INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace tevra::win
