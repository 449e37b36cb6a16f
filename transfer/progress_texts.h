#pragma once
// What the status bar says about a running or finished transfer (UTF-8). Numbers are
// plain decimal digits; a time is m:ss, or h:mm:ss from an hour on.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tevra {

enum class DownloadEnding { kEndMark, kTimeOut, kFailure, kStopped };
enum class UploadEnding { kDone, kFailure, kStopped };

// What the driver counted on the line during a download.
struct LineErrors {
  std::uint64_t frame = 0;
  std::uint64_t parity = 0;
};

std::string DurationText(std::chrono::seconds duration);

// Lines put in the pane, bytes read, time since the first byte.
std::string DownloadProgressText(std::size_t lines, std::uint64_t bytes,
                                 std::chrono::seconds elapsed);
// captureMissing: the raw capture of the download could not be written. errors: none
// when the device does not count them; mentioned only when one of them is not 0.
std::string DownloadSummaryText(DownloadEnding ending, std::size_t lines, std::uint64_t bytes,
                                bool captureMissing, std::optional<LineErrors> errors);

// The line being sent (from 1) of all lines, and the estimated time left.
std::string UploadProgressText(std::size_t line, std::size_t lines, std::chrono::seconds left);
// Lines that left the port whole, bytes that left it (not those only queued).
std::string UploadSummaryText(UploadEnding ending, std::size_t lines, std::uint64_t bytes);

}  // namespace tevra
