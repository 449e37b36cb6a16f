#pragma once
// The raw capture of one download: every byte read, from the first to the last, kept in
// a file of the capture folder (see capture_folder.h) with its report beside it
// (capture_report.h). A capture that cannot be written never disturbs the download:
// it stops writing, and Finish says it was not saved.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QCryptographicHash>

#include "platform/comm/comm.h"
#include "platform/files/file_ops.h"
#include "settings/comm_settings.h"
#include "transfer/progress_texts.h"

namespace tevra {

// The report's word for an ending: endmark, timeout, failure, stopped.
const char* DownloadEndingName(DownloadEnding ending);

struct CaptureResult {
  bool saved = false;  // the capture and its report are whole on disk
  // The driver's line-error counts over the transfer; none where the device keeps none.
  std::optional<win::CommLineErrors> errors;
  std::filesystem::path raw;  // the capture file when saved
};

class DownloadCapture {
 public:
  // Starts the capture of a download on `port`, just opened with `settings`: creates
  // the file, removes captures beyond the kept number, notes the driver's error counts.
  // `device` is what the port text stood for.
  DownloadCapture(const CommSettings& settings, std::string device, win::HANDLE port);
  ~DownloadCapture();
  DownloadCapture(const DownloadCapture&) = delete;
  DownloadCapture& operator=(const DownloadCapture&) = delete;

  // Every byte read, in order. Cheap per call: bytes go to a buffer that is written
  // out when full.
  void Append(const unsigned char* bytes, std::size_t count) {
    bytes_ += count;
    if (count <= room_) {
      std::memcpy(buffer_.get() + used_, bytes, count);
      used_ += count;
      room_ -= count;
      return;
    }
    Spill(bytes, count);
  }

  // Ends the capture while the port is still open (the error counts are read from it):
  // writes out and syncs the capture, then its report. lines and leftOut are the
  // report's figures. Call once.
  CaptureResult Finish(DownloadEnding ending, std::uint64_t lines, std::uint64_t leftOut);

 private:
  void Spill(const unsigned char* bytes, std::size_t count);
  bool WriteOut(const unsigned char* bytes, std::size_t count);
  void Fail();
  void RemoveFiles(bool report);

  CommSettings settings_;
  std::string device_;
  win::HANDLE port_;
  std::time_t start_;
  std::optional<win::CommLineErrors> startErrors_;

  std::filesystem::path folder_;
  std::string stem_;
  files::Fd fd_;
  bool failed_ = false;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t used_ = 0;
  std::size_t room_ = 0;
  std::uint64_t bytes_ = 0;
  QCryptographicHash hash_{QCryptographicHash::Sha256};
};

}  // namespace tevra
