/*
 * Turns the counts a transfer worker keeps into the status bar's text and an upload's closing
 * summary. ProgressReport passes Begin and End to its sink only when it has one and the program is
 * not shutting down. DownloadProgress measures elapsed time from its first byte. UploadProgress
 * works out, once, the wire bytes from each piece to the end, so the time left and the lines that
 * left whole come from a lookup into that table. Times are stored as steady-clock tick counts so
 * that they fit in atomics.
 */
#include "transfer/transfer_progress.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "transfer/worker_lifetime.h"

namespace tevra {
namespace {

// Rebuilds a time point from a tick count that was stored in an atomic.
ProgressClock::time_point At(ProgressClock::rep ticks) {
  return ProgressClock::time_point(ProgressClock::duration(ticks));
}

// A negative span becomes zero, and the fraction of a second is dropped.
std::chrono::seconds WholeSeconds(std::chrono::duration<double> d) {
  return std::chrono::seconds(static_cast<long long>(std::max(0.0, d.count())));
}

}  // namespace

void ProgressReport::Begin() {
  if (sink_ && !TransfersCancelled()) sink_->TransferBegins(status_);
}

void ProgressReport::End(const std::string& summary) {
  if (sink_ && !TransfersCancelled()) sink_->TransferEnds(status_.get(), summary);
}

std::string DownloadProgress::ProgressText() const {
  const std::uint64_t bytes = bytes_.load(std::memory_order_relaxed);
  // Before the first byte firstByte_ holds no time, so the elapsed time stays zero rather than
  // counting from the clock's epoch.
  const std::chrono::duration<double> elapsed = bytes == 0
                                                    ? std::chrono::duration<double>(0)
                                                    : ProgressClock::now() - At(firstByte_.load());
  return DownloadProgressText(lines_.load(), bytes, WholeSeconds(elapsed));
}

UploadProgress::UploadProgress(const std::vector<std::string>& pieces, const CommSettings& settings)
    : bytesFrom_(pieces.size() + 1, 0) {
  // Filled from the back: each entry is the one after it plus this piece and its CR LF. Example:
  // pieces "ab" and "" give bytesFrom_ {6, 2, 0}.
  for (std::size_t i = pieces.size(); i-- > 0;)
    bytesFrom_[i] = bytesFrom_[i + 1] + pieces[i].size() + 2;
  // A trailing empty piece after others is no line of its own, so "ab", "" gives lines_ 1; a lone
  // empty piece still counts as one.
  lines_ = pieces.size() - (pieces.size() > 1 && pieces.back().empty() ? 1 : 0);
  const std::int32_t baud = DecimalValue(settings.m_strBaudRate.c_str());
  // Without a positive baud rate secondsPerByte_ stays 0, and the time left is the line delays
  // alone. Example: 8 data bits, no parity and 1 stop bit at 9600 give 10/9600 s per byte.
  if (baud > 0) secondsPerByte_ = static_cast<double>(FrameBits(settings)) / baud;
  delay_ = std::chrono::milliseconds(std::max(settings.m_nDelay, 0));
  // Set here so that a ProgressText read before the first Sending counts from construction.
  pieceStart_ = ProgressClock::now().time_since_epoch().count();
}

void UploadProgress::Sending(std::size_t piece) {
  // The start is stored before the piece, so a reader that loads the new piece also sees its
  // start.
  pieceStart_.store(ProgressClock::now().time_since_epoch().count());
  piece_.store(piece);
}

std::chrono::duration<double> UploadProgress::TimeLeft(std::size_t piece) const {
  const std::size_t pieces = bytesFrom_.size() - 1;
  if (piece >= pieces) return std::chrono::duration<double>(0);
  // Only the delays between the remaining pieces count: from piece i of n, n - 1 - i are still to
  // come.
  return std::chrono::duration<double>(static_cast<double>(bytesFrom_[piece]) * secondsPerByte_) +
         delay_ * static_cast<double>(pieces - 1 - piece);
}

// Counted down from the estimate made as the current piece began; rounded up, so
// that "0:00" means the end is there.
std::string UploadProgress::ProgressText() const {
  const std::size_t piece = piece_.load();
  const std::chrono::duration<double> left = TimeLeft(piece) -
                                             (ProgressClock::now() - At(pieceStart_.load()));
  const auto seconds = std::chrono::seconds(
      static_cast<long long>(std::ceil(std::max(0.0, left.count()))));
  // The current line is shown as piece + 1, capped at lines_ so that the empty trailing piece
  // shows no line beyond the total.
  return UploadProgressText(std::min(piece + 1, lines_), lines_, seconds);
}

std::string UploadProgress::Summary(UploadEnding ending, std::uint64_t sent) const {
  // A piece has left whole once the bytes from its start on are no more than those the
  // port did not send.
  const std::uint64_t total = bytesFrom_.front();
  const std::uint64_t delivered = std::min(sent, total);
  std::size_t whole = 0;
  while (whole + 1 < bytesFrom_.size() && total - bytesFrom_[whole + 1] <= delivered) ++whole;
  return UploadSummaryText(ending, std::min(whole, lines_), delivered);
}

unsigned FrameBits(const CommSettings& settings) {
  const std::int32_t data = DecimalValue(settings.m_strByteSize.c_str());
  const char* parity = settings.m_strParity.c_str();
  const bool parityBit = std::strcmp(parity, "Even") == 0 || std::strcmp(parity, "Odd") == 0;
  const unsigned stop = std::strcmp(settings.m_strStopBits.c_str(), "2") == 0 ? 2 : 1;
  // Example: "8", "None", "1" give 1 + 8 + 0 + 1 = 10 bits. Data bits are clamped to 5..8, and any
  // stop-bit text but "2" counts as one.
  return 1 + static_cast<unsigned>(std::clamp(data, 5, 8)) + (parityBit ? 1 : 0) + stop;
}

}  // namespace tevra
