// The comma point list of Chinese CAD surveying software: `name,code,E,N,H`, E (their
// "Y") before N (their "X"), the code possibly empty but with its comma. Four fields are
// a 2-D point. Every row is a coordinate record; the file declares no unit.
#include <algorithm>

#include "survey/lines.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/fields.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

// A point has four or five fields; a sixth (or more, kept in it) damages the line.
using DatFields = Fields<6>;

DatFields Split(std::string_view line) { return SplitFields<6>(line, ','); }

// The shape of a number: detection looks at the layout, and a value out of range is the
// reader's warning to give, not a reason to take the file for another format.
bool IsNumber(std::string_view field) { return ParseAnyDecimal(field).has_value(); }

}  // namespace

ReadResult ReadDat(std::string_view input, const ReadOptions&) {
  ReadResult result;
  // `,,1,2` and its line end: six bytes a point at least.
  ReservePointPerLine(result, input, 6);
  LineCursor cursor(input);
  std::string_view line;
  long number = 0;
  while (cursor.Next(line, number)) {
    if (Trim(line).empty()) continue;
    const DatFields fields = Split(line);
    const std::size_t count = fields.count;
    std::optional<double> e, n, h;
    if (count == 4 || count == 5) {
      e = ParseDecimal(fields[2]);
      n = ParseDecimal(fields[3]);
      if (count == 5 && !Trim(fields[4]).empty()) {
        h = ParseDecimal(fields[4]);
        if (!h) e.reset();  // a height that is not a number damages the row
      }
    }
    if (!e || !n) {
      result.warnings.push_back({WarningKind::DamagedRecord, number, {}});
      continue;
    }
    result.points.push_back({std::string(Trim(fields[0])), std::string(Trim(fields[1])), *e, *n, h,
                             number, PointKind::Coordinate});
  }
  return result;
}

int DetectDat(std::string_view input) {
  // The first lines are enough; a large file is not read twice.
  constexpr int kLinesLooked = 50;
  LineCursor cursor(input);
  std::string_view line;
  long number = 0;
  int looked = 0, rows = 0, codeNumeric = 0, heightNumeric = 0;
  while (looked < kLinesLooked && cursor.Next(line, number)) {
    if (Trim(line).empty()) continue;
    ++looked;
    const DatFields fields = Split(line);
    const std::size_t count = fields.count;
    if ((count != 4 && count != 5) || !IsNumber(fields[2]) || !IsNumber(fields[3])) continue;
    ++rows;
    if (IsNumber(fields[1])) ++codeNumeric;
    if (count == 5 && IsNumber(fields[4])) ++heightNumeric;
  }
  if (looked == 0 || rows * 2 <= looked) return 0;
  // A numeric second field and a text fifth field is GTS-7's `name,E,N,H,code` list.
  if (codeNumeric * 2 > rows && heightNumeric * 2 <= rows) return 10;
  // Numeric everywhere: the two lists cannot be told apart; dat is the common one.
  if (codeNumeric * 2 > rows) return 60;
  return 90;
}

}  // namespace survey
