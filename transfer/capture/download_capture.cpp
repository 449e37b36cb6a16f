#include "transfer/capture/download_capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "transfer/capture/capture_folder.h"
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
      folder_(CaptureFolder()) {
  if (MakeCaptureFolder(folder_))
    fd_.reset(CreateCaptureFile(folder_, CaptureStem(start_, settings_.m_strPort), &stem_));
  if (!fd_) {
    failed_ = true;
    return;
  }
  buffer_ = std::make_unique<unsigned char[]>(kBufferSize);
  room_ = kBufferSize;
  RemoveOldCaptures(folder_);
}

DownloadCapture::~DownloadCapture() {
  // Not finished (the worker left early): what was written stays, without a report.
  if (fd_) WriteOut(buffer_.get(), used_);
}

bool DownloadCapture::WriteOut(const unsigned char* bytes, std::size_t count) {
  if (count == 0) return true;
  const char* data = reinterpret_cast<const char*>(bytes);
  hash_.addData(QByteArrayView(data, static_cast<qsizetype>(count)));
  return files::WriteAll(fd_.get(), std::string_view(data, count)) == 0;
}

void DownloadCapture::Fail() {
  failed_ = true;
  used_ = 0;
  room_ = 0;
}

void DownloadCapture::Spill(const unsigned char* bytes, std::size_t count) {
  if (failed_) return;
  if (!WriteOut(buffer_.get(), used_)) return Fail();
  used_ = 0;
  room_ = kBufferSize;
  if (count >= kBufferSize) {
    if (!WriteOut(bytes, count)) Fail();
    return;
  }
  std::memcpy(buffer_.get(), bytes, count);
  used_ = count;
  room_ = kBufferSize - count;
}

void DownloadCapture::RemoveFiles(bool report) {
  std::error_code ec;
  fs::remove(folder_ / (stem_ + ".raw"), ec);
  if (report) fs::remove(folder_ / (stem_ + ".txt"), ec);
}

CaptureResult DownloadCapture::Finish(DownloadEnding ending, std::uint64_t lines,
                                      std::uint64_t leftOut) {
  CaptureResult result;
  if (const auto endErrors = ReadLineErrors(port_); startErrors_ && endErrors) {
    // Unsigned subtraction: the driver's counters may wrap during a long transfer.
    result.errors = win::CommLineErrors{endErrors->frame - startErrors_->frame,
                                        endErrors->parity - startErrors_->parity,
                                        endErrors->overrun - startErrors_->overrun,
                                        endErrors->brk - startErrors_->brk};
  }
  if (!fd_) return result;

  bool whole = !failed_ && WriteOut(buffer_.get(), used_);
  Fail();  // nothing more goes to the file
  bool reportMade = false;
  whole = whole && ::fsync(fd_.get()) == 0;
  whole = fd_.Close() == 0 && whole;

  if (whole) {
    CaptureReport report;
    report.start = start_;
    report.end = std::time(nullptr);
    report.port = settings_.m_strPort;
    report.device = device_;
    report.settings = LineSettingsText(settings_);
    report.bytes = bytes_;
    report.lines = lines;
    report.leftOut = leftOut;
    report.ending = DownloadEndingName(ending);
    report.errors = result.errors;
    report.sha256 = hash_.result().toHex().toStdString();
    const std::string text = FormatCaptureReport(report);
    const fs::path path = folder_ / (stem_ + ".txt");
    files::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    whole = reportMade = bool(fd);
    if (whole) {
      ::fchmod(fd.get(), 0600);
      whole = files::WriteAll(fd.get(), text) == 0 && ::fsync(fd.get()) == 0;
      whole = fd.Close() == 0 && whole;
    }
  }
  if (!whole) {
    // A capture cut short, or one without its report, would pass for what was read;
    // the pane still holds the download, and the user is told the capture is missing.
    RemoveFiles(reportMade);
    return result;
  }
  files::SyncFolder(folder_);
  result.saved = true;
  result.raw = folder_ / (stem_ + ".raw");
  return result;
}

}  // namespace tevra
