// TEVRA's own points CSV; quoting carries any byte, so only an implausible value (see
// fixed_text.h) keeps a point out.
#include "survey/number.h"
#include "survey/writers/fixed_text.h"
#include "survey/writers/writers.h"

namespace survey {

WriteResult WriteCsv(std::span<const Point> points, const WriteContext&) {
  WriteResult result;
  for (const Point& p : points) {
    if (const auto reason = ValueMisfit(p)) result.misfits.push_back({p.line, p.name, *reason});
  }
  if (!result.misfits.empty()) return result;
  std::string& out = result.bytes;
  out.reserve(64 + points.size() * 64);
  out += "name,code,kind,E,N,H,line\r\n";
  for (const Point& p : points) {
    AppendCsvField(out, p.name);
    out += ',';
    AppendCsvField(out, p.code);
    out += ',';
    out += KindCode(p.kind);
    out += ',';
    AppendFixed(out, p.e, 4);
    out += ',';
    AppendFixed(out, p.n, 4);
    out += ',';
    if (p.h) AppendFixed(out, *p.h, 4);
    out += ',';
    out += std::to_string(p.line);
    out += "\r\n";
  }
  return result;
}

}  // namespace survey
