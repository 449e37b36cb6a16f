// Zeiss/Trimble M5: fixed lines of `|`-separated blocks. The information block's layout
// (point number and code) is set on the instrument and not written in the file, so it
// is told apart by where its blanks are.
#include "survey/lines.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/fields.h"
#include "survey/readers/readers.h"
#include "survey/readers/zeiss_records.h"

namespace survey {
namespace {

bool Blank(std::string_view text) { return Trim(text).empty(); }

// Columns 22-48 as the block's offsets 0-26.
void Identify(std::string_view info, ZeissRecord& r) {
  const auto at = [&](std::size_t from, std::size_t length) {
    return from < info.size() ? info.substr(from, length) : std::string_view{};
  };
  std::string_view name, code;
  if (info.size() >= 27 && info[26] != ' ') {
    // Number ending in column 48; a code or a marker further left.
    const std::string_view all = Trim(info);
    const std::size_t cut = all.find_last_of(' ');
    name = cut == std::string_view::npos ? all : all.substr(cut + 1);
    code = cut == std::string_view::npos ? std::string_view{} : Trim(all.substr(0, cut));
  } else if (Blank(at(24, 3)) && !Blank(at(19, 5))) {
    name = Trim(at(0, 19));
    code = Trim(at(19, 5));
  } else {
    name = Trim(info);
  }
  r.name = name;
  r.station = code == "S";
  r.code = code == "S" || code == "A" ? std::string_view{} : code;
}

}  // namespace

ReadResult ReadM5(std::string_view input, const ReadOptions& options) {
  ZeissRecords records(options);
  LineCursor cursor(input);
  std::string_view line;
  long number = 0;
  while (cursor.Next(line, number)) {
    if (!line.starts_with("For M5|")) continue;
    const auto f = SplitFields<8>(line, '|');
    if (f.count < 4) continue;
    if (Trim(f[6]) == "e") {  // the instrument marked the measurement failed
      AddWarning(records.warnings(), WarningKind::DamagedRecord, number, "e");
      continue;
    }
    ZeissRecord r;
    r.line = number;
    const std::string_view type = Trim(f[2].substr(0, 3));
    r.text = type.starts_with("TI");
    if (!r.text && !type.starts_with("PI")) continue;
    Identify(f[2].substr(std::min<std::size_t>(4, f[2].size())), r);
    for (std::size_t i = 3; i < 6 && i < f.count; ++i) {
      const ZeissValue v = ZeissValueBlock(f[i]);
      if (!v.type.empty()) r.values[r.count++] = v;
    }
    records.Add(r);
  }
  return records.Finish();
}

int DetectM5(std::string_view input) {
  LineCursor cursor(input.substr(0, 8192));
  std::string_view line;
  long number = 0;
  int hits = 0, lines = 0;
  while (cursor.Next(line, number) && number <= 100) {
    if (Blank(line)) continue;
    ++lines;
    if (line.starts_with("For M5|Adr")) ++hits;
  }
  return hits > 0 && hits * 2 >= lines ? 95 : 0;
}

}  // namespace survey
