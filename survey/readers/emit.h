#pragma once
// What every reader does with what it found: a point appended to the result with the
// input's bytes for its name and code, a warning with its line, an angle that warns
// when its text is not one.
#include <algorithm>
#include <optional>
#include <string_view>

#include "survey/angle.h"
#include "survey/format.h"
#include "survey/lines.h"

namespace survey {

inline void AddPoint(ReadResult& result, std::string_view name, std::string_view code,
                     const Xyz& at, long line, PointKind kind) {
  Point& p = result.points.emplace_back();
  p.name.assign(name);
  p.code.assign(code);
  p.e = at.e;
  p.n = at.n;
  p.h = at.h;
  p.line = line;
  p.kind = kind;
}

// Room for one point a line, reserved before the pass: a large list then never peaks at
// three times its size while the vector grows, nor touches its pages twice. Bounded by
// the input's bytes at `bytesAtLeast` a point with its line end, and by a cap, so that a
// pathological input (blank lines) does not ask for more than it can hold.
inline void ReservePointPerLine(ReadResult& result, std::string_view input,
                                std::size_t bytesAtLeast) {
  constexpr std::size_t kCap = std::size_t{1} << 24;
  std::size_t lines = CountByte(input, '\n');
  if (lines == 0) lines = CountByte(input, '\r');
  result.points.reserve(std::min({lines + 1, (input.size() + 1) / bytesAtLeast + 1, kCap}));
}

inline void AddWarning(Warnings& warnings, WarningKind kind, long line,
                       std::string_view text = {}) {
  warnings.push_back({kind, line, std::string(text)});
}

// The angle `text` holds in `unit`, or nothing after a warning on `line`: NotDmsAngle
// where DMS text was expected, DamagedRecord for any other unit.
inline std::optional<double> AngleOrWarn(std::string_view text, AngleUnit unit, long line,
                                         Warnings& warnings) {
  std::optional<double> angle = ParseAngle(text, unit);
  if (!angle)
    AddWarning(warnings,
               unit == AngleUnit::DmsText ? WarningKind::NotDmsAngle : WarningKind::DamagedRecord,
               line, text);
  return angle;
}

// Every line of `input` to `reader.Line(line, number)`, in order.
template <typename Reader>
void FeedLines(std::string_view input, Reader& reader) {
  LineCursor cursor(input);
  std::string_view line;
  long number = 0;
  while (cursor.Next(line, number)) reader.Line(line, number);
}

}  // namespace survey
