// Hundreds of downloads and uploads in one process over one pseudo-terminal: every
// cycle's text exact, and nothing piles up: descriptors, threads, memory.
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "faults/process_figures.h"
#include "platform/ui/message_box.h"
#include "support/pty_pair.h"
#include "support/temp_config.h"
#include "support/wait_until.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra::test {
namespace {

using namespace std::chrono_literals;

constexpr int kCycles = 500;
constexpr int kSettleCycles = 10;
// Long enough a text that keeping one by mistake in every cycle would stand well
// above the allocator's own movement (up to about 160 KiB over a whole run).
constexpr int kLinesPerCycle = 100;

// A pane that keeps only its text: a logging pane would itself grow with every cycle.
class PlainPane : public TextPane {
 public:
  void ClearText() override {
    std::lock_guard lock(mutex_);
    text_.clear();
    caret_ = 0;
  }
  void SelectAll() override {}
  void SetCaret(std::size_t offset) override {
    std::lock_guard lock(mutex_);
    caret_ = std::min(offset, text_.size());
  }
  void ScrollToCaret() override {}
  void InsertAtCaret(std::string_view text) override {
    std::lock_guard lock(mutex_);
    text_.insert(caret_, text);
    caret_ += text.size();
  }
  void SetReadOnly(bool) override {}
  bool IsTextModified() override { return false; }
  std::string GetWholeText() override {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void SetText(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
    caret_ = 0;
  }

 private:
  std::mutex mutex_;
  std::string text_;
  std::size_t caret_ = 0;
};

// Confirms every box at once and keeps one count per text.
class CountedBoxes {
 public:
  CountedBoxes() {
    previous_ = SetMessageBoxPresenter([this](const std::string& text, unsigned type) {
      std::lock_guard lock(mutex_);
      ++counts_[text];
      return DefaultAnswer(type);
    });
  }
  ~CountedBoxes() { SetMessageBoxPresenter(previous_); }
  int Count(const std::string& text) {
    std::lock_guard lock(mutex_);
    return counts_[text];
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> counts_;
  MessageBoxPresenter previous_;
};

std::string CycleText(int cycle) {
  std::string text;
  for (int line = 0; line < kLinesPerCycle; ++line) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "C%03d-%02d,1234.567,2345.678\r\n", cycle, line);
    text += buffer;
  }
  return text;
}

std::string UploadWire(const std::string& text) {
  std::string wire;
  for (const char c : text) {
    if (c == '\n') wire += "\r\n";
    else wire += c;
  }
  return wire + "\r\n";
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads while the upload writes, until `count` bytes came or the deadline passed.
std::string ReadFor(int fd, std::size_t count) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (got.size() < count && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

struct Figures {
  std::size_t descriptors;
  long threads;
  long residentKiB;
};

Figures Now() { return {OpenDescriptors(), ThreadCount(), ResidentKiB()}; }

// Room for the allocator's own bookkeeping to move: half of what one cycle's text, kept
// by mistake once in every cycle after the first ones, would add.
long MemoryMarginKiB() {
  const long oneTextPerCycle = static_cast<long>(CycleText(0).size()) * (kCycles - kSettleCycles) /
                               1024;
  return oneTextPerCycle / 2;
}

TEST(Soak, FiveHundredDownloadAndUploadCycles) {
  const TempConfig config;  // nothing the transfers keep goes to the real home folder
  PtyPair line;
  CountedBoxes boxes;
  PlainPane pane;
  CommSettings settings;
  settings.m_strPort = line.path();
  settings.m_strFlowControl = "XonXoff";
  settings.m_nTimeout = 0;
  settings.m_nDelay = 0;
  const long threadsAtStart = ThreadCount();
  Figures settled{};

  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE(testing::Message() << "cycle " << cycle);
    const std::string text = CycleText(cycle);

    OnCommDownload(pane, settings);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count(texts::kDownloadPrompt) == cycle + 1; }));
    ASSERT_TRUE(WriteAll(line.master(), text + "\x1A"));
    ASSERT_TRUE(WaitUntil([] { return LiveTransferCount() == 0; }));
    ASSERT_EQ(pane.GetWholeText(), text);

    const std::string wire = UploadWire(text);
    pane.SetText(text);
    OnCommUpload(pane, settings);
    ASSERT_EQ(ReadFor(line.master(), wire.size()), wire);
    ASSERT_TRUE(WaitUntil([] { return LiveTransferCount() == 0; }));

    if (cycle + 1 == kSettleCycles) {
      // A detached worker is counted out just before its thread is gone.
      WaitUntil([&] { return ThreadCount() <= threadsAtStart; });
      settled = Now();
    }
  }
  EXPECT_EQ(boxes.Count(texts::kCommFinished), kCycles);
  EXPECT_EQ(boxes.Count(texts::kCommFailed), 0);

  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= settled.threads; }))
      << ThreadCount() << " threads, " << settled.threads << " after the first cycles";
  const Figures last = Now();
  EXPECT_LE(last.descriptors, settled.descriptors);
  EXPECT_LE(last.residentKiB, settled.residentKiB + MemoryMarginKiB())
      << "resident memory grew from " << settled.residentKiB << " KiB";
  std::printf(
      "after %d cycles: %zu descriptors, %ld threads, %ld KiB resident; "
      "after %d: %zu, %ld, %ld KiB; memory margin %ld KiB\n",
      kCycles, last.descriptors, last.threads, last.residentKiB, kSettleCycles, settled.descriptors,
      settled.threads, settled.residentKiB, MemoryMarginKiB());
}

}  // namespace
}  // namespace tevra::test
