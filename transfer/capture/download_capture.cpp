#include "transfer/capture/download_capture.h"

#include <algorithm>

#include "transfer/capture/capture_report.h"

namespace tevra {
namespace fs = std::filesystem;
namespace {

// Large enough that a fast line costs a system call per 64 KiB, small enough to lose
// little should the program be killed.
constexpr std::size_t kBufferSize = 64 * 1024;

std::optional<win::CommLineErrors> ReadLineErrors(win::HANDLE port) {
  win::CommLineErrors counts{};
  if (!win::GetCommLineErrors(port, &counts)) return std::nullopt;
  return counts;
}

}  // namespace

const char* DownloadEndingName(DownloadEnding ending) {
  switch (ending) {
    case DownloadEnding::kEndMark:
      return "endmark";
    case DownloadEnding::kTimeOut:
      return "timeout";
    case DownloadEnding::kFailure:
      return "failure";
    case DownloadEnding::kStopped:
      return "stopped";
  }
  return "failure";
}

DownloadCapture::DownloadCapture(const CommSettings& settings, std::string device, win::HANDLE port)
    : settings_(settings),
      device_(std::move(device)),
      port_(port),
      start_(std::time(nullptr)),
      startErrors_(ReadLineErrors(port)),
      limits_(CurrentCaptureLimits()),
      folder_(CaptureFolder()) {
  if (MakeCaptureFolder(folder_)) {
    // Room is made before the new capture exists, so that it can never be the one to
    // go; the folder's byte limit leaves room for a whole capture.
    const std::uint64_t others = limits_.folderBytes > limits_.captureBytes
                                     ? limits_.folderBytes - limits_.captureBytes
                                     : 0;
    RemoveOldCaptures(folder_, limits_.count > 0 ? limits_.count - 1 : 0, others);
    fd_.reset(CreateCaptureFile(folder_, CaptureStem(start_, settings_.m_strPort), &stem_));
  }
  if (!fd_) {
    failed_ = true;
    return;
  }
  buffer_ = std::make_unique<unsigned char[]>(kBufferSize);
  room_ = Room();
}

DownloadCapture::~DownloadCapture() {
  // Not finished (the worker left early): what was written stays, without a report.
  if (fd_ && !failed_) WriteOut(buffer_.get(), used_);
}

std::size_t DownloadCapture::Room() const {
  const std::uint64_t left = limits_.captureBytes -
                             std::min(limits_.captureBytes, written_ + used_);
  return static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize - used_, left));
}

bool DownloadCapture::WriteOut(const unsigned char* bytes, std::size_t count) {
  if (count == 0) return true;
  const char* data = reinterpret_cast<const char*>(bytes);
  hash_.addData(QByteArrayView(data, static_cast<qsizetype>(count)));
  if (files::WriteAll(fd_.get(), std::string_view(data, count)) != 0) return false;
  written_ += count;
  return true;
}

void DownloadCapture::Fail() {
  failed_ = true;
  used_ = 0;
  room_ = 0;
}

void DownloadCapture::Spill(const unsigned char* bytes, std::size_t count) {
  if (failed_ || capped_) return;
  // What the limit still lets in; the rest is counted, not kept.
  const std::uint64_t left = limits_.captureBytes -
                             std::min(limits_.captureBytes, written_ + used_);
  if (count > left) {
    capped_ = true;
    count = static_cast<std::size_t>(left);
  }
  if (!WriteOut(buffer_.get(), used_)) return Fail();
  used_ = 0;
  if (count >= kBufferSize) {
    if (!WriteOut(bytes, count)) return Fail();
  } else {
    std::memcpy(buffer_.get(), bytes, count);
    used_ = count;
  }
  room_ = capped_ ? 0 : Room();
}

void DownloadCapture::RemoveFiles() {
  std::error_code ec;
  fs::remove(folder_ / (stem_ + ".raw"), ec);
}

bool DownloadCapture::WriteReport(DownloadEnding ending, const PaneCounts& pane,
                                  const std::optional<win::CommLineErrors>& errors) {
  CaptureReport report;
  report.start = start_;
  report.end = std::time(nullptr);
  report.port = settings_.m_strPort;
  report.device = device_;
  report.settings = LineSettingsText(settings_);
  report.bytes = bytes_;
  report.captured = written_;
  report.capped = capped_;
  report.lines = pane.lines;
  report.linesLeftOut = pane.linesLeftOut;
  report.leftOut = pane.leftOut;
  report.ending = DownloadEndingName(ending);
  report.errors = errors;
  report.sha256 = hash_.result().toHex().toStdString();
  return files::ReplaceFile(folder_ / (stem_ + ".txt"), FormatCaptureReport(report), 0600) == 0;
}

CaptureResult DownloadCapture::Finish(DownloadEnding ending, const PaneCounts& pane) {
  CaptureResult result;
  if (const auto endErrors = ReadLineErrors(port_); startErrors_ && endErrors) {
    // Unsigned subtraction: the driver's counters may wrap during a long transfer.
    result.errors = win::CommLineErrors{endErrors->frame - startErrors_->frame,
                                        endErrors->parity - startErrors_->parity,
                                        endErrors->overrun - startErrors_->overrun,
                                        endErrors->brk - startErrors_->brk};
  }
  if (!fd_) return result;

  const bool whole = !failed_ && WriteOut(buffer_.get(), used_) && ::fsync(fd_.get()) == 0;
  Fail();  // nothing more goes to the file
  if (!whole) {
    // A capture cut short would pass for what was read; the pane still holds the
    // download, and the user is told the capture is missing.
    RemoveFiles();
    fd_.reset();
    return result;
  }
  // Whole or not at all: a kill while it is written leaves no report. A capture whose
  // report cannot be written (the disk filled up just then) stays: it holds what a full
  // pane left out, and the user is told its report is missing.
  result.reportMissing = !WriteReport(ending, pane, result.errors);
  // The new capture counts now with its real size. It is still locked, so it stays.
  RemoveOldCaptures(folder_, limits_.count, limits_.folderBytes);
  if (fd_.Close() != 0) {
    // The file system lost bytes it had taken.
    std::error_code ec;
    fs::remove(folder_ / (stem_ + ".txt"), ec);
    RemoveFiles();
    result.reportMissing = false;
    return result;
  }
  result.saved = true;
  result.capped = capped_;
  result.captured = written_;
  result.raw = folder_ / (stem_ + ".raw");
  return result;
}

}  // namespace tevra
