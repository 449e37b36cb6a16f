#pragma once
// The raw capture of one download: every byte read, from the first to the last, kept in
// a file of the capture folder (see capture_folder.h) with its report beside it
// (capture_report.h), up to the size limit of one capture. A capture that cannot be
// written never disturbs the download: it stops writing, and Finish says it was not
// saved.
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
#include "transfer/capture/capture_folder.h"
#include "transfer/progress_texts.h"

namespace tevra {

// The report's word for an ending: endmark, timeout, failure, stopped.
const char* DownloadEndingName(DownloadEnding ending);

// What became of the download's bytes in the pane, for the report.
struct PaneCounts {
  std::uint64_t lines = 0;         // lines put into the pane
  std::uint64_t linesLeftOut = 0;  // lines completed once the pane was full
  std::uint64_t leftOut = 0;       // bytes read that are not in the pane (see left_out_tally.h)
};

struct CaptureResult {
  bool saved = false;          // the capture is whole on disk
  bool reportMissing = false;  // saved, but its report could not be written beside it
  bool capped = false;         // the capture reached its size limit: it holds the first bytes only
  std::uint64_t captured = 0;  // the capture's size
  // The driver's line-error counts over the transfer; none where the device keeps none.
  std::optional<win::CommLineErrors> errors;
  std::filesystem::path raw;  // the capture file when saved
};

class DownloadCapture {
 public:
  // Starts the capture of a download on `port`, just opened with `settings`: makes
  // room among the kept captures, creates the file, notes the driver's error counts.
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
  // writes out and syncs the capture, then its report, with the pane's figures. Call
  // once.
  CaptureResult Finish(DownloadEnding ending, const PaneCounts& pane);

 private:
  void Spill(const unsigned char* bytes, std::size_t count);
  bool WriteOut(const unsigned char* bytes, std::size_t count);
  void Fail();
  // The report beside the capture, whole or not at all; false when it could not be written.
  bool WriteReport(DownloadEnding ending, const PaneCounts& pane,
                   const std::optional<win::CommLineErrors>& errors);
  void RemoveFiles();
  std::size_t Room() const;

  CommSettings settings_;
  std::string device_;
  win::HANDLE port_;
  std::time_t start_;
  std::optional<win::CommLineErrors> startErrors_;
  CaptureLimits limits_;

  std::filesystem::path folder_;
  std::string stem_;
  files::Fd fd_;  // holds the capture's lock while open
  bool failed_ = false;
  bool capped_ = false;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t used_ = 0;
  std::size_t room_ = 0;
  std::uint64_t bytes_ = 0;    // read
  std::uint64_t written_ = 0;  // gone to the file
  QCryptographicHash hash_{QCryptographicHash::Sha256};
};

}  // namespace tevra
