#include "transfer/capture/capture_list.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "transfer/capture/capture_report.h"

namespace tevra {
namespace fs = std::filesystem;
namespace {

// A report may have been edited by hand: nothing in it may break the one-line,
// tab-separated form.
std::string Field(const std::map<std::string, std::string>& report, const std::string& key) {
  const auto found = report.find(key);
  if (found == report.end() || found->second.empty()) return "-";
  std::string value = found->second;
  for (char& c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return value;
}

// The path as the report writes a port: control bytes as \xNN and the backslash as \\,
// so that a port name with a TAB or LF keeps the line whole. Other bytes (a home
// folder in UTF-8) stay as they are.
std::string PathText(std::string_view path) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      text += "\\\\";
    } else if (b < 0x20 || b == 0x7F) {
      text += "\\x";
      text.push_back(kHex[b >> 4]);
      text.push_back(kHex[b & 0xF]);
    } else {
      text.push_back(c);
    }
  }
  return text;
}

}  // namespace

int PrintCaptureList(std::ostream& out, const fs::path& folder) {
  for (const std::string& stem : CaptureStems(folder)) {
    // A capture without a report is one still running, or one whose program was
    // killed: what its name and size say is all there is to show.
    std::ifstream in(folder / (stem + ".txt"), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const auto report = ParseCaptureReport(text);
    std::string bytes = Field(report, "bytes");
    if (report.empty()) {
      std::error_code ec;
      const auto size = fs::file_size(folder / (stem + ".raw"), ec);
      if (!ec) bytes = std::to_string(size);
    }
    out << Field(report, "start") << '\t' << Field(report, "port") << '\t' << bytes << '\t'
        << Field(report, "lines") << '\t' << Field(report, "ending") << '\t'
        << Field(report, "frame") << '/' << Field(report, "parity") << '/'
        << Field(report, "overrun") << '/' << Field(report, "break") << '\t'
        << Field(report, "sha256") << '\t' << PathText((folder / (stem + ".raw")).string()) << '\n';
  }
  return 0;
}

}  // namespace tevra
