// The comma point list of Chinese CAD surveying software, 3 decimals, E before N. Names
// and codes go out as their bytes; only what would break the row does not fit.
#include "survey/number.h"
#include "survey/writers/fixed_text.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

// Bytes that end a field or the data, and blanks that reading would trim away.
bool FitsField(std::string_view text) {
  if (text.find_first_of(std::string_view(",\r\n\x1a", 4)) != std::string_view::npos) return false;
  return Trim(text) == text;
}

}  // namespace

WriteResult WriteDat(std::span<const Point> points, const WriteContext&) {
  WriteResult result;
  for (const Point& p : points) {
    if (const auto reason = ValueMisfit(p)) {
      result.misfits.push_back({p.line, p.name, *reason});
    } else if (p.name.empty()) {
      result.misfits.push_back({p.line, p.name, MisfitReason::NameEmpty});
    } else if (!FitsField(p.name)) {
      result.misfits.push_back({p.line, p.name, MisfitReason::NameCharacters});
    } else if (!FitsField(p.code)) {
      result.misfits.push_back({p.line, p.name, MisfitReason::CodeCharacters});
    }
  }
  if (!result.misfits.empty()) return result;
  std::string& out = result.bytes;
  out.reserve(points.size() * 48);
  for (const Point& p : points) {
    out += p.name;
    out += ',';
    out += p.code;
    out += ',';
    AppendFixed(out, p.e, 3);
    out += ',';
    AppendFixed(out, p.n, 3);
    out += ',';
    if (p.h) AppendFixed(out, *p.h, 3);
    out += "\r\n";
  }
  return result;
}

}  // namespace survey
