// ARE labels for upload: 5=name, 4=code (when there is one), 37=N, 38=E, 39=H (when the
// point has one), 3 decimals, no header.
#include <string>

#include "survey/number.h"
#include "survey/writers/fixed_text.h"
#include "survey/writers/writers.h"

namespace survey {

WriteResult WriteAre(std::span<const Point> points, const WriteContext&) {
  constexpr std::size_t kLongest = 12;
  WriteResult result;
  for (const Point& point : points) {
    const std::optional<MisfitReason> reason = TextMisfit(point, kLongest, IsAsciiText);
    if (reason) result.misfits.push_back({point.line, point.name, *reason});
  }
  if (!result.misfits.empty()) return result;

  std::string& out = result.bytes;
  for (const Point& point : points) {
    out += "5=" + point.name + "\r\n";
    if (!point.code.empty()) out += "4=" + point.code + "\r\n";
    out += "37=" + FormatFixed(point.n, 3) + "\r\n";
    out += "38=" + FormatFixed(point.e, 3) + "\r\n";
    if (point.h) out += "39=" + FormatFixed(*point.h, 3) + "\r\n";
  }
  return result;
}

}  // namespace survey
