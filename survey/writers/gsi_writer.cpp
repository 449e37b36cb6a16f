// GSI coordinate blocks for upload: words 11 (point id), 71 (code, when there is one),
// 81, 82 and 83 (when the point has a height), one line per point. GSI-8 and GSI-16
// differ only in the data width and the '*' that starts a GSI-16 line.
#include <cstdio>
#include <string>

#include "survey/writers/fixed_text.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

// A text the reader gives back unchanged: printable ASCII without blanks, short enough,
// and no leading '0' (it would read back as padding) nor made only of dashes (it would
// read back as a missing value).
bool TextFits(std::string_view text, std::size_t width) {
  if (text.size() > width || !IsPrintableAscii(text, false)) return false;
  if (text.size() > 1 && text.front() == '0') return false;
  return text.find_first_not_of('-') != std::string_view::npos;
}

void AppendText(std::string& out, std::string_view text, std::size_t width) {
  out.append(width - text.size(), '0');
  out += text;
}

WriteResult WriteGsi(std::span<const Point> points, const WriteContext& context,
                     std::size_t width) {
  const bool feet = context.unit == LinearUnit::Foot || context.unit == LinearUnit::UsFoot;
  const char* info = feet ? "..11" : "..10";
  WriteResult result;
  for (const Point& point : points) {
    std::optional<MisfitReason> reason = TextMisfit(point, width, [width](std::string_view text) {
      return TextFits(text, width);
    });
    if (!reason && (!ScaledMagnitude(point.e, 3, width) || !ScaledMagnitude(point.n, 3, width) ||
                    (point.h && !ScaledMagnitude(*point.h, 3, width))))
      reason = MisfitReason::ValueTooLarge;
    if (reason) result.misfits.push_back({point.line, point.name, *reason});
  }
  if (!result.misfits.empty()) return result;

  std::string& out = result.bytes;
  char block[8];
  long number = 0;
  auto value = [&](const char* wi, double v) {
    const std::uint64_t scaled = *ScaledMagnitude(v, 3, width);
    out += wi;
    out += info;
    out += (v < 0 && scaled != 0) ? '-' : '+';
    const std::string digits = std::to_string(scaled);  // at most `width` digits
    out.append(width - digits.size(), '0');
    out += digits;
    out += ' ';
  };
  for (const Point& point : points) {
    number = (number + 1) % 10000;
    if (width == 16) out += '*';
    std::snprintf(block, sizeof block, "%04ld", number);
    out += "11";
    out += block;
    out += '+';
    AppendText(out, point.name, width);
    out += ' ';
    if (!point.code.empty()) {
      out += "71....+";
      AppendText(out, point.code, width);
      out += ' ';
    }
    value("81", point.e);
    value("82", point.n);
    if (point.h) value("83", *point.h);
    out += "\r\n";
  }
  return result;
}

}  // namespace

WriteResult WriteGsi8(std::span<const Point> points, const WriteContext& context) {
  return WriteGsi(points, context, 8);
}

WriteResult WriteGsi16(std::span<const Point> points, const WriteContext& context) {
  return WriteGsi(points, context, 16);
}

}  // namespace survey
