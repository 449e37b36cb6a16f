#pragma once
// The report beside each raw capture: ASCII key=value lines, one per field, in this
// order: start, end, port, device, settings, bytes, captured, capped, lines,
// lines_left_out, left_out, ending, frame, parity, overrun, break, sha256. Texts that are not
// printable ASCII (a port text in code page 936, a tab) are written as \xNN, a backslash as \\, so
// every value stays on its line and in ASCII.
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/comm/comm.h"
#include "settings/comm_settings.h"

namespace tevra {

struct CaptureReport {
  std::time_t start = 0;
  std::time_t end = 0;
  std::string port;                // the port text as the settings hold it
  std::string device;              // the device it stood for
  std::string settings;            // see LineSettingsText
  std::uint64_t bytes = 0;         // read
  std::uint64_t captured = 0;      // in the capture file: fewer than read when capped
  bool capped = false;             // the capture reached its size limit
  std::uint64_t lines = 0;         // put into the pane
  std::uint64_t linesLeftOut = 0;  // completed once the pane was full
  std::uint64_t leftOut = 0;       // bytes read that are not in the pane
  std::string ending;              // endmark, timeout, failure or stopped
  // The driver's counts over the transfer; none where the device keeps none.
  std::optional<win::CommLineErrors> errors;
  std::string sha256;  // of the capture file
};

std::string FormatCaptureReport(const CaptureReport& report);

// The report's fields by key, values as written (escapes kept). Lines without "=" are
// skipped; a key given twice keeps its first value.
std::map<std::string, std::string> ParseCaptureReport(std::string_view text);

// ISO 8601 local time with the offset from UTC, e.g. 2026-12-15T14:22:33+01:00.
std::string IsoLocalTime(std::time_t time);

// How the line was set up, as the session sets it: "9600 8N1 XonXoff".
std::string LineSettingsText(const CommSettings& settings);

// A text as a report value: printable ASCII as it is, anything else escaped.
std::string ReportValue(std::string_view text);

}  // namespace tevra
