// Zeiss R4, R5 and REC500. R4/R5 are `|`-separated with a 10-character identification
// (`KR NTR1100`: record type, code, number); REC500 has fixed columns and alternating
// type and value tokens, without units.
#include "survey/lines.h"
#include "survey/number.h"
#include "survey/readers/fields.h"
#include "survey/readers/readers.h"
#include "survey/readers/zeiss_records.h"

namespace survey {
namespace {

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// REC500: counter in 4-7, number in 9-27, marker in 28, code in 29-35, tokens from 37.
bool Rec500(std::string_view line, ZeissRecord& r) {
  if (line.size() < 37 || !IsDigits(Columns(line, 4, 7))) return false;
  r.name = Trim(Columns(line, 9, 27));
  r.station = Columns(line, 28, 28) == "S";
  r.code = Trim(Columns(line, 29, 35));
  std::string_view rest = line.substr(36);
  while (r.count < r.values.size()) {
    ZeissValue v;
    v.type = NextToken(rest);
    if (v.type.empty()) break;
    v.value = NextToken(rest);
    r.values[r.count++] = v;
  }
  return true;
}

// A REC500 line: three blanks, then the 4-digit line counter.
bool Rec500Counter(std::string_view line) {
  return Columns(line, 1, 3) == "   " && IsDigits(Columns(line, 4, 7));
}

// Both an X and a Y among the line's type tokens, from column 37.
bool Rec500Coordinates(std::string_view line) {
  std::string_view rest = line.size() > 36 ? line.substr(36) : std::string_view{};
  bool x = false, y = false;
  for (std::string_view type = NextToken(rest); !type.empty();
       NextToken(rest), type = NextToken(rest)) {
    x = x || type == "X";
    y = y || type == "Y";
  }
  return x && y;
}

}  // namespace

ReadResult ReadZeiss(std::string_view input, const ReadOptions& options) {
  ZeissRecords records(options);
  LineCursor cursor(input);
  std::string_view line;
  long number = 0;
  while (cursor.Next(line, number)) {
    if (Trim(line) == "END") break;
    ZeissRecord r;
    r.line = number;
    if (line.starts_with("For R4|") || line.starts_with("For R5|")) {
      const auto f = SplitFields<8>(line, '|');
      const std::size_t id = line.starts_with("For R5|") ? 2 : 1;
      const std::string_view ident = f[id];
      const std::string_view type = ident.substr(0, std::min<std::size_t>(2, ident.size()));
      r.text = type == "TR";
      if (!r.text && type != "KR") continue;
      r.code = Trim(Columns(ident, 4, 6));
      r.name = Trim(Columns(ident, 7, 10));
      for (std::size_t i = id + 1; i < f.count; ++i) {
        const ZeissValue v = ZeissValueBlock(f[i]);
        if (!v.type.empty()) r.values[r.count++] = v;
      }
    } else if (!Rec500(line, r)) {
      continue;
    }
    records.Add(r);
  }
  return records.Finish();
}

int DetectZeiss(std::string_view input) {
  LineCursor cursor(input.substr(0, 64 * 1024));
  std::string_view line;
  long number = 0;
  int hits = 0, lines = 0;
  // REC500 may hold more station, orientation and polar lines (OR.COOR, POLAR, INPUT)
  // than coordinates: a file of counted lines alone with coordinates on one is enough.
  bool everyLineCounted = true, coordinates = false;
  while (cursor.Next(line, number) && number <= 1000) {
    if (Trim(line).empty()) continue;
    if (Trim(line) == "END") break;
    ++lines;
    if (line.starts_with("For R4|") || line.starts_with("For R5|Adr")) {
      ++hits;
      everyLineCounted = false;
    } else if (!Rec500Counter(line)) {
      everyLineCounted = false;
    } else if (Rec500Coordinates(line)) {
      ++hits;
      coordinates = true;
    }
  }
  if (lines > 0 && everyLineCounted && coordinates) return 85;
  return hits > 0 && hits * 2 >= lines ? 85 : 0;
}

}  // namespace survey
