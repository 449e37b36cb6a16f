// SDR33 for upload: a 00NM header (degrees, metres or feet, E-N order), a 10NM job line
// and one 08KI coordinate record per point, every line written to its full width.
#include <cstdio>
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
  return Sdr33Timestamp(local);
}

}  // namespace

std::string Sdr33Timestamp(const std::tm& when) {
  // The month in English whatever the user's locale: strftime's %b gives "12月" under
  // zh_CN, bytes no instrument shows, and too wide for the header's field.
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%s-%02d %02d:%02d", when.tm_mday % 100, kMonths[month],
                ((when.tm_year % 100) + 100) % 100, when.tm_hour % 100, when.tm_min % 100);
  return text;
}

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
