/*
 * Copies a download's bytes into a raw capture file through a 64 KiB buffer, hashing each piece as
 * it goes to the file. It also reads the port's line error counters at the start and at the end.
 * Finish flushes, syncs and closes the file, then writes a report beside it; if any step fails, it
 * removes the files. A capture dropped without Finish keeps what was written but gets no report.
 * After Fail, nothing more reaches the file.
 */
#include "transfer/download_capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "transfer/capture_folder.h"
#include "transfer/capture_report.h"

namespace tevra {
namespace fs = std::filesystem;
namespace {

// Large enough that a fast line costs a system call per 64 KiB, small enough to lose
// little should the program be killed.
constexpr std::size_t kBufferSize = 64 * 1024;

// None when the driver gives no counts; Finish then leaves that capture's error figures at their
// defaults.
std::optional<win::CommLineErrors> ReadLineErrors(win::HANDLE port) {
  win::CommLineErrors counts{};
  if (!win::GetCommLineErrors(port, &counts)) return std::nullopt;
  return counts;
}

// Loops over short writes and retries a write cut by a signal; a write of 0 bytes counts as
// failure, so the loop cannot spin.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Syncing the directory makes the new files' names durable, not only their contents; a failure
// here is ignored.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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
  // A value outside the four endings is named as a failure.
  return "failure";
}

DownloadCapture::DownloadCapture(const CommSettings& settings, std::string device, win::HANDLE port)
    : settings_(settings),
      device_(std::move(device)),
      port_(port),
      start_(std::time(nullptr)),
      startErrors_(ReadLineErrors(port)),
      folder_(CaptureFolder()) {
  // If the folder or the file cannot be made, fd_ stays negative and no buffer is allocated; old
  // captures are pruned only once this one exists.
  if (MakeCaptureFolder(folder_))
    fd_ = CreateCaptureFile(folder_, CaptureStem(start_, settings_.m_strPort), &stem_);
  if (fd_ < 0) {
    failed_ = true;
    return;
  }
  buffer_ = std::make_unique<unsigned char[]>(kBufferSize);
  room_ = kBufferSize;
  RemoveOldCaptures(folder_);
}

DownloadCapture::~DownloadCapture() {
  // Not finished (the worker left early): what was written stays, without a report.
  if (fd_ >= 0) {
    // After Fail, used_ is 0, so this writes nothing twice.
    WriteOut(buffer_.get(), used_);
    ::close(fd_);
  }
}

bool DownloadCapture::WriteOut(const unsigned char* bytes, std::size_t count) {
  if (count == 0) return true;
  hash_.Update(bytes, count);
  return WriteAll(fd_, reinterpret_cast<const char*>(bytes), count);
}

void DownloadCapture::Fail() {
  failed_ = true;
  // With used_ and room_ zeroed, later flushes write nothing from the buffer.
  used_ = 0;
  room_ = 0;
}

void DownloadCapture::Spill(const unsigned char* bytes, std::size_t count) {
  if (failed_) return;
  if (!WriteOut(buffer_.get(), used_)) return Fail();
  used_ = 0;
  room_ = kBufferSize;
  // A piece at least as large as the buffer goes straight to the file: 100 KiB is written in one
  // call, while 10 bytes are copied in and leave 65526 bytes of room.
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
  // The report goes only when asked, so a file of that name that this capture did not create
  // survives; the error_code form keeps removal from throwing.
  if (report) fs::remove(folder_ / (stem_ + ".txt"), ec);
}

CaptureResult DownloadCapture::Finish(DownloadEnding ending, std::uint64_t lines,
                                      std::uint64_t leftOut) {
  CaptureResult result;
  if (const auto endErrors = ReadLineErrors(port_); startErrors_ && endErrors) {
    // Unsigned subtraction: the driver's counters may wrap during a long transfer.
    result.errors.frame = endErrors->frame - startErrors_->frame;
    result.errors.parity = endErrors->parity - startErrors_->parity;
    result.errors.overrun = endErrors->overrun - startErrors_->overrun;
    result.errors.brk = endErrors->brk - startErrors_->brk;
  }
  if (fd_ < 0) return result;

  bool whole = !failed_ && WriteOut(buffer_.get(), used_);
  Fail();  // nothing more goes to the file
  bool reportMade = false;
  whole = whole && ::fsync(fd_) == 0;
  // close is evaluated first so that it always runs, even after a failed flush or fsync.
  whole = (::close(fd_) == 0) && whole;
  fd_ = -1;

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
    report.frame = result.errors.frame;
    report.parity = result.errors.parity;
    report.overrun = result.errors.overrun;
    report.brk = result.errors.brk;
    report.sha256 = hash_.HexDigest();
    const std::string text = FormatCaptureReport(report);
    const fs::path path = folder_ / (stem_ + ".txt");
    // O_EXCL keeps an existing report from being overwritten; fchmod then sets 0600 exactly, since
    // the umask can reduce the open mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    whole = reportMade = fd >= 0;
    if (whole) {
      ::fchmod(fd, 0600);
      whole = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
      whole = (::close(fd) == 0) && whole;
    }
  }
  if (!whole) {
    // A capture cut short, or one without its report, would pass for what was read;
    // the pane still holds the download, and the user is told the capture is missing.
    RemoveFiles(reportMade);
    return result;
  }
  // Reached only when both the data and the report are fsynced and closed.
  SyncFolder(folder_);
  result.saved = true;
  result.raw = folder_ / (stem_ + ".raw");
  return result;
}

}  // namespace tevra
