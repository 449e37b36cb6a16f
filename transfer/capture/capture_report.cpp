/*
 * Turns a download's CaptureReport into key=value text and splits such text back into a map. Texts
 * that come from outside the program (port, device, settings) pass through ReportValue so each
 * value stays on one ASCII line. Times go through IsoLocalTime with the local UTC offset. The
 * optional driver error counts go through Count.
 */
#include "transfer/capture/capture_report.h"

#include <cstdio>
#include <cstring>

namespace tevra {
namespace {

// The member pointer lets this one helper read any of the four counters; it gives "-" when the
// driver gave no counts.
std::string Count(const std::optional<win::CommLineErrors>& errors,
                  win::DWORD win::CommLineErrors::*count) {
  return errors ? std::to_string((*errors).*count) : "-";
}

}  // namespace

std::string ReportValue(std::string_view text) {
  // Each escaped byte is two lowercase hex digits, high nibble first: a TAB becomes \x09, and byte
  // 0xB4 becomes \xb4.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string value;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      value += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      value.push_back(c);
    } else {
      value += "\\x";
      value.push_back(kHex[b >> 4]);
      value.push_back(kHex[b & 0xF]);
    }
  }
  return value;
}

std::string IsoLocalTime(std::time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  char stamp[40];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  // The offset is in seconds east of UTC. For example, -16200 gives 270 minutes, and so the text
  // "-04:30".
  const long offset = local.tm_gmtoff;
  // Real offsets lie within a day; the bound keeps the digits to two each.
  const int minutes = static_cast<int>(((offset < 0 ? -offset : offset) / 60) % (24 * 60));
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return std::string(stamp) + zone;
}

std::string LineSettingsText(const CommSettings& settings) {
  // The same readings of the texts as the session's own set-up of the line.
  const char* parity = settings.m_strParity.c_str();
  // Any parity text other than "Even" or "Odd" is written as N.
  const char parityLetter = std::strcmp(parity, "Even") == 0  ? 'E'
                            : std::strcmp(parity, "Odd") == 0 ? 'O'
                                                              : 'N';
  // Any stop-bits text other than "2" is written as 1.
  const char* stopBits = std::strcmp(settings.m_strStopBits.c_str(), "2") == 0 ? "2" : "1";
  // Only the low 8 bits of the byte size are shown.
  return std::to_string(static_cast<std::uint32_t>(DecimalValue(settings.m_strBaudRate.c_str()))) +
         " " + std::to_string(DecimalValue(settings.m_strByteSize.c_str()) & 0xFF) + parityLetter +
         stopBits + " " + settings.m_strFlowControl;
}

std::string FormatCaptureReport(const CaptureReport& r) {
  std::string text;
  auto line = [&text](const char* key, const std::string& value) {
    text += key;
    text += '=';
    text += value;
    text += '\n';
  };
  // The order of these calls is the order of the lines in the file.
  line("start", IsoLocalTime(r.start));
  line("end", IsoLocalTime(r.end));
  line("port", ReportValue(r.port));
  line("device", ReportValue(r.device));
  line("settings", ReportValue(r.settings));
  line("bytes", std::to_string(r.bytes));
  line("captured", std::to_string(r.captured));
  line("capped", r.capped ? "yes" : "no");
  line("lines", std::to_string(r.lines));
  line("lines_left_out", std::to_string(r.linesLeftOut));
  line("left_out", std::to_string(r.leftOut));
  line("ending", r.ending);
  line("frame", Count(r.errors, &win::CommLineErrors::frame));
  line("parity", Count(r.errors, &win::CommLineErrors::parity));
  line("overrun", Count(r.errors, &win::CommLineErrors::overrun));
  line("break", Count(r.errors, &win::CommLineErrors::brk));
  line("sha256", r.sha256);
  return text;
}

std::map<std::string, std::string> ParseCaptureReport(std::string_view text) {
  std::map<std::string, std::string> fields;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read; emptying the text then ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A CR before the LF is dropped, so a report saved with CRLF endings parses the same way.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The split is at the first "=", so the line "a=b=c" gives the key "a" and the value "b=c".
    fields.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
  }
  return fields;
}

}  // namespace tevra
