// GTS-7 coordinate list for upload: name,E,N,H,code with 3 decimals, no header; a 2-D
// point leaves H empty and a point without a code ends at the last comma.
#include <string>

#include "survey/number.h"
#include "survey/writers/fixed_text.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

constexpr std::size_t kLongest = 16;

// A name whose first word is a record keyword would read back as that record.
bool LooksLikeKeyword(std::string_view name) {
  std::size_t blank = name.find(' ');
  if (blank == std::string_view::npos) return false;
  std::string_view word = name.substr(0, blank);
  for (std::string_view keyword :
       {"JOB",  "DATE", "NAME",   "INST",    "NOTE", "UNITS", "SCALE",  "ATMOS",
        "TEMP", "STN",  "XYZ",    "BKB",     "BS",   "FS",    "SS",     "HV",
        "SD",   "HD",   "OFFSET", "PTL_OFF", "MLM",  "CTL",   "RES_OBS"}) {
    if (word == keyword) return true;
  }
  return false;
}

bool TextFits(std::string_view text) {
  return IsPrintableAscii(text, true) && text.find(',') == std::string_view::npos;
}

}  // namespace

WriteResult WriteGts7(std::span<const Point> points, const WriteContext&) {
  WriteResult result;
  for (const Point& point : points) {
    std::optional<MisfitReason> reason = TextMisfit(point, kLongest, TextFits);
    // A name that reads back as a keyword record would not read back as a point.
    if (!reason && LooksLikeKeyword(point.name)) reason = MisfitReason::NameCharacters;
    if (reason) result.misfits.push_back({point.line, point.name, *reason});
  }
  if (!result.misfits.empty()) return result;

  std::string& out = result.bytes;
  for (const Point& point : points) {
    out += point.name;
    out += ',';
    out += FormatFixed(point.e, 3);
    out += ',';
    out += FormatFixed(point.n, 3);
    out += ',';
    if (point.h) out += FormatFixed(*point.h, 3);
    out += ',';
    out += point.code;
    out += "\r\n";
  }
  return result;
}

}  // namespace survey
