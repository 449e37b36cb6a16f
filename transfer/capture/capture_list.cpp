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
        << Field(report, "sha256") << '\t' << (folder / (stem + ".raw")).string() << '\n';
  }
  return 0;
}

}  // namespace tevra
