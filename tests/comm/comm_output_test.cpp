// Output on real pseudo-terminals: one-byte writes gathered into the output queue,
// what hands them on, what a vanished line does to them, the drain (through the seam,
// as a pseudo-terminal has no output queue of its own) and the queue counts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "comm/master_io.h"
#include "platform/comm/comm.h"
#include "platform/comm/comm_seams.h"
#include "support/pty_pair.h"
#include "support/wait_until.h"

namespace tevra::win {
namespace {

using namespace std::chrono_literals;

// The seam for the length of one test.
class QueueSeam {
 public:
  QueueSeam(std::function<int()> queued, std::chrono::milliseconds stall) {
    SetOutputQueueSeam(std::move(queued), stall);
  }
  ~QueueSeam() { SetOutputQueueSeam({}); }
};

class CommOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = CreateFileA(pty_.path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetupComm(port_, 128, 128));
  }
  void TearDown() override {
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
  }
  bool WriteBytes(const std::string& bytes) {
    for (const char c : bytes) {
      DWORD n = 0;
      if (!WriteFile(port_, &c, 1, &n, nullptr) || n != 1) return false;
    }
    return true;
  }
  std::string Arrived(std::size_t count, std::chrono::milliseconds within = 10s) {
    return test::ReadMaster(pty_.master(), count, within);
  }

  test::PtyPair pty_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

TEST_F(CommOutput, OneByteWritesGoOutWhenTheQueueIsFullOrFlushed) {
  ASSERT_TRUE(WriteBytes("P1,100.0\r\n"));
  EXPECT_EQ(Arrived(1, 200ms), "");  // gathered, not yet handed to the kernel
  ASSERT_TRUE(FlushFileBuffers(port_));
  EXPECT_EQ(Arrived(10), "P1,100.0\r\n");

  // 128 bytes fill the queue: they go out without a flush, the 129th waits.
  std::string full(129, '\0');
  for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<char>(i);
  ASSERT_TRUE(WriteBytes(full));
  EXPECT_EQ(Arrived(128), full.substr(0, 128));
  EXPECT_EQ(Arrived(1, 200ms), "");
  // A read hands the question over before it waits for the answer.
  COMMTIMEOUTS t{0xFFFFFFFFu, 0, 0, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(port_, &t));
  unsigned char c = 0;
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(port_, &c, 1, &n, nullptr));
  EXPECT_EQ(Arrived(1), full.substr(128));
}

TEST_F(CommOutput, GatheredBytesSurviveTheClose) {
  std::string data(1000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(WriteBytes(data));
  EXPECT_TRUE(CloseHandle(port_));
  port_ = INVALID_HANDLE_VALUE;
  EXPECT_EQ(Arrived(data.size()), data);
}

TEST_F(CommOutput, AVanishedLineFailsTheFlushTheDrainAndTheClose) {
  struct Case {
    const char* what;
    BOOL (*call)(HANDLE);
  } cases[] = {{"flush", FlushFileBuffers}, {"drain", DrainCommOutput}, {"close", CloseHandle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::PtyPair pty;
    HANDLE port = CreateFileA(pty.path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetupComm(port, 128, 128));
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(port, "lost", 4, &n, nullptr));  // gathered: the line is not asked
    pty.CloseMaster();
    EXPECT_FALSE(c.call(port));
    if (c.call != CloseHandle) {
      EXPECT_FALSE(CloseHandle(port));  // and released all the same
    }
  }
}

TEST_F(CommOutput, DrainWaitsForTheQueueToEmpty) {
  std::atomic<int> queued{40};
  QueueSeam seam([&] { return queued.load(); }, 10s);
  ASSERT_TRUE(WriteBytes("P1\r\n"));
  auto drain = std::async(std::launch::async, [&] { return DrainCommOutput(port_); });
  // The bytes are handed on before the wait begins.
  EXPECT_EQ(Arrived(4), "P1\r\n");
  EXPECT_NE(drain.wait_for(300ms), std::future_status::ready);
  queued = 12;  // moving: still no reason to give up
  EXPECT_NE(drain.wait_for(300ms), std::future_status::ready);
  queued = 0;
  ASSERT_EQ(drain.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(drain.get());
}

TEST_F(CommOutput, OutputThatCannotLeaveFailsTheDrainAndTheClose) {
  QueueSeam seam([] { return 7; }, 300ms);  // held by XOFF, or a dead line
  ASSERT_TRUE(WriteBytes("A\r\n"));
  EXPECT_FALSE(DrainCommOutput(port_));
  ASSERT_TRUE(WriteBytes("B\r\n"));
  EXPECT_FALSE(CloseHandle(port_));
  port_ = INVALID_HANDLE_VALUE;
  // Nothing written since the last drain: nothing to wait for, nothing lost.
  HANDLE quiet = CreateFileA(pty_.path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(quiet, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(quiet));
}

TEST_F(CommOutput, CancelledGatheredBytesAreAFailure) {
  ASSERT_TRUE(WriteBytes("abc"));
  CancelCommIo(port_);
  EXPECT_FALSE(FlushFileBuffers(port_));
  EXPECT_FALSE(CloseHandle(port_));
  port_ = INVALID_HANDLE_VALUE;
}

TEST_F(CommOutput, ClearCommErrorCountsWhatWaitsToBeRead) {
  COMSTAT stat{};
  DWORD errors = 99;
  ASSERT_TRUE(ClearCommError(port_, &errors, &stat));
  EXPECT_EQ(errors, 0u);
  EXPECT_EQ(stat.cbInQue, 0u);

  ASSERT_TRUE(test::WriteMaster(pty_.master(), "P1\r\nP2\r\n"));
  const auto waiting = [&](DWORD count) {
    return test::WaitUntil(
        [&] { return ClearCommError(port_, nullptr, &stat) && stat.cbInQue == count; });
  };
  EXPECT_TRUE(waiting(8));
  // One byte read: the rest now waits in the read-ahead buffer, and still counts.
  COMMTIMEOUTS t{0, 0, 5000, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(port_, &t));
  unsigned char c = 0;
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(port_, &c, 1, &n, nullptr));
  ASSERT_TRUE(ClearCommError(port_, nullptr, &stat));
  EXPECT_EQ(stat.cbInQue, 7u);
  ASSERT_TRUE(test::WriteMaster(pty_.master(), "P3\r\n"));
  EXPECT_TRUE(waiting(11));

  ASSERT_TRUE(WriteBytes("xyz"));
  ASSERT_TRUE(ClearCommError(port_, nullptr, &stat));
  EXPECT_EQ(stat.cbOutQue, 3u);

  // The line gone: what was read ahead can still be read, and still counts.
  pty_.CloseMaster();
  ASSERT_TRUE(ClearCommError(port_, nullptr, &stat));
  EXPECT_GE(stat.cbInQue, 7u);
  EXPECT_FALSE(ClearCommError(INVALID_HANDLE_VALUE, nullptr, &stat));
}

}  // namespace
}  // namespace tevra::win
