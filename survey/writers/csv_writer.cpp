// TEVRA's own points CSV; quoting carries any byte, so only an implausible value (see
// fixed_text.h) keeps a point out.
#include "survey/number.h"
#include "survey/writers/fixed_text.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

void AppendField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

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
    AppendField(out, p.name);
    out += ',';
    AppendField(out, p.code);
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
