#pragma once
// What the status bar says about a running or finished transfer (UTF-8). Numbers are
// plain decimal digits; a time is m:ss, or h:mm:ss from an hour on.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/comm/comm.h"

namespace tevra {

enum class DownloadEnding { kEndMark, kTimeOut, kFailure, kStopped };
enum class UploadEnding { kDone, kFailure, kStopped };

std::string DurationText(std::chrono::seconds duration);

// Lines put in the pane, bytes read, time since the first byte.
std::string DownloadProgressText(std::size_t lines, std::uint64_t bytes,
                                 std::chrono::seconds elapsed);
// What a finished download's summary tells.
struct DownloadFigures {
  std::size_t lines = 0;         // put into the pane
  std::uint64_t bytes = 0;       // read
  std::size_t linesLeftOut = 0;  // completed once the pane was full, not shown
  bool captureMissing = false;   // the raw capture could not be written
  // The capture reached its size limit: the bytes it holds, the first ones read.
  std::optional<std::uint64_t> capturedOnly;
  // What the driver counted on the line, none when the device keeps no counts; framing
  // and parity errors are mentioned when one of them is not 0.
  std::optional<win::CommLineErrors> errors;
  bool reportMissing = false;  // the capture is kept, its report could not be written
};
std::string DownloadSummaryText(DownloadEnding ending, const DownloadFigures& figures);

// The line being sent (from 1) of all lines, and the estimated time left.
std::string UploadProgressText(std::size_t line, std::size_t lines, std::chrono::seconds left);
// Lines that left the port whole, bytes that left it (not those only queued).
std::string UploadSummaryText(UploadEnding ending, std::size_t lines, std::uint64_t bytes);

}  // namespace tevra
