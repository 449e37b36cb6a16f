// SDR33 for upload: a 00NM header (degrees, metres or feet, E-N order), a 10NM job line
// and one 08KI coordinate record per point, every line written to its full width.
#include <ctime>
#include <string>

#include "survey/number.h"
#include "survey/writers/fixed_text.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

constexpr std::size_t kWidth = 16;

void Left(std::string& out, std::string_view text) {
  out += text;
  out.append(kWidth - text.size(), ' ');
}

void Right(std::string& out, std::string_view text) {
  out.append(kWidth - text.size(), ' ');
  out += text;
}

std::string Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d-%b-%y %H:%M", &local);
  return text;
}

}  // namespace

WriteResult WriteSdr33(std::span<const Point> points, const WriteContext& context) {
  WriteResult result;
  for (const Point& point : points) {
    std::optional<MisfitReason> reason = TextMisfit(point, kWidth, IsAsciiText);
    if (!reason &&
        (FormatFixed(point.e, 4).size() > kWidth || FormatFixed(point.n, 4).size() > kWidth ||
         (point.h && FormatFixed(*point.h, 4).size() > kWidth)))
      reason = MisfitReason::ValueTooLarge;
    if (reason) result.misfits.push_back({point.line, point.name, *reason});
  }
  if (!result.misfits.empty()) return result;

  const bool feet = context.unit == LinearUnit::Foot || context.unit == LinearUnit::UsFoot;
  std::string stamp = context.timestamp.empty() ? Now() : context.timestamp;
  stamp.resize(kWidth, ' ');
  std::string& out = result.bytes;
  out += "00NM";
  Left(out, "SDR33 V04-04.02");
  out += "    ";
  out += stamp;
  out += feet ? "121121" : "111121";
  out += "\r\n10NM";
  Left(out, "TEVRA");
  out += "121111\r\n";
  for (const Point& point : points) {
    out += "08KI";
    Right(out, point.name);
    Left(out, FormatFixed(point.e, 4));
    Left(out, FormatFixed(point.n, 4));
    Left(out, point.h ? FormatFixed(*point.h, 4) : std::string());
    Left(out, point.code);
    out += "\r\n";
  }
  return result;
}

}  // namespace survey
