#pragma once
// A worker's progress as the status bar reads it, and its summary at the end. The
// worker keeps the counts in atomics (a plain store for each byte); nothing is sent
// without a sink or once the program is shutting down.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/comm_settings.h"
#include "transfer/progress_sink.h"
#include "transfer/progress_texts.h"

namespace tevra {

using ProgressClock = std::chrono::steady_clock;

// Reports a transfer from Begin() to End() to a sink; without one it only counts.
class ProgressReport {
 public:
  ProgressReport(ProgressSink* sink, std::shared_ptr<const TransferStatus> status)
      : sink_(sink), status_(std::move(status)) {}
  void Begin();
  void End(const std::string& summary);

 private:
  ProgressSink* sink_;
  std::shared_ptr<const TransferStatus> status_;
};

class DownloadProgress : public TransferStatus {
 public:
  // The worker's calls.
  void ByteRead() {
    if (bytesSeen_++ == 0) firstByte_.store(ProgressClock::now().time_since_epoch().count());
    bytes_.store(bytesSeen_, std::memory_order_relaxed);
  }
  void LinesShown(std::size_t count) { lines_.store(lines_.load() + count); }
  std::size_t Lines() const { return lines_.load(); }
  std::uint64_t Bytes() const { return bytesSeen_; }

  std::string ProgressText() const override;

 private:
  std::uint64_t bytesSeen_ = 0;  // the worker's own count
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<std::size_t> lines_{0};
  std::atomic<ProgressClock::rep> firstByte_{0};
};

// Lines are those the user sees: a text that ends in a line break has no empty line
// after it, and the CR LF sent for the empty last piece belongs to the line before.
class UploadProgress : public TransferStatus {
 public:
  UploadProgress(const std::vector<std::string>& pieces, const CommSettings& settings);

  // The worker's calls.
  void Sending(std::size_t piece);  // before the piece goes out

  std::size_t Lines() const { return lines_; }
  // What is left from the start of `piece` on: its bytes and those after it on the
  // wire, and the line delays still to come.
  std::chrono::duration<double> TimeLeft(std::size_t piece) const;

  std::string ProgressText() const override;
  // sent: the wire bytes, from the start, that left the port. The summary counts those
  // bytes and the lines that left whole, nothing that was only queued.
  std::string Summary(UploadEnding ending, std::uint64_t sent) const;

 private:
  std::vector<std::uint64_t> bytesFrom_;  // wire bytes from each piece to the end
  std::size_t lines_ = 0;
  double secondsPerByte_ = 0;
  std::chrono::milliseconds delay_{0};
  std::atomic<std::size_t> piece_{0};  // the piece being sent, or last sent
  std::atomic<ProgressClock::rep> pieceStart_{0};
};

// Start bit, data bits, parity bit and stop bits of one character, as the port is set.
unsigned FrameBits(const CommSettings& settings);

}  // namespace tevra
