/*
 * Turns the survey engine's warning kinds and misfit reasons into one-line English messages for
 * stderr. Every name, code or other text taken from the input goes through Printable before it is
 * quoted, so a control byte shows as \xNN and a message never breaks across lines. Lengths are
 * printed with four decimals and counts with none, both through survey::FormatFixed. WarningText
 * and MisfitText depend only on their arguments and share no state.
 */
#include "tools/survey_messages.h"

#include <cmath>
#include <cstdio>

#include "survey/number.h"

namespace survey_cli {
namespace {

using survey::WarningKind;

// Lengths keep four decimals; counts such as block numbers are printed with none, so a block
// counter of 12 reads "12" rather than "12.0000".
std::string Length(double value) { return survey::FormatFixed(value, 4); }
std::string Count(double value) { return survey::FormatFixed(value, 0); }

}  // namespace

// Bytes 0x00 to 0x1F and 0x7F become four characters, e.g. a line feed becomes "\x0A"; bytes 0x80
// and above pass through unchanged, so UTF-8 or GBK names keep their characters. The reserve
// covers only the unescaped size, and each escape grows the string further.
std::string Printable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      // "\x", two hex digits and the terminating NUL take five bytes, which fits the eight-byte
      // buffer.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

std::string WarningText(const survey::Warning& w) {
  // w.text is escaped once here and quoted by most cases below.
  const std::string text = Printable(w.text);
  switch (w.kind) {
    case WarningKind::DamagedRecord:
      // An empty text gives the bare message rather than empty parentheses.
      return text.empty() ? "damaged record skipped" : "damaged record skipped (" + text + ")";
    case WarningKind::NotDmsAngle:
      return "not a DMS angle: '" + text + "'; record skipped";
    case WarningKind::UnknownUnit:
      return "unknown unit '" + text + "'; record skipped";
    case WarningKind::MixedUnits:
      return "metres and feet mixed in one computation; no point made";
    case WarningKind::StationUnknown:
      return "station '" + text + "' has no coordinates; placed at the origin (--origin)";
    case WarningKind::NoStation:
      return "shot before any station; reduced from the origin (--origin)";
    case WarningKind::StationNotOriented:
      return "station '" + text + "' not oriented; circle readings taken as azimuths";
    case WarningKind::InstrumentMismatch:
      return "shot recomputed differs from the instrument's coordinates by " + Length(w.a) +
             " horizontally and " + Length(w.b) + " in height";
    case WarningKind::HorizontalDistanceOff:
      return "horizontal distance from slope and zenith differs from the recorded one by " +
             Length(w.a);
    case WarningKind::ScaleFactor:
      return "scale factor " + survey::FormatFixed(w.a, 8) + " declared; not applied";
    case WarningKind::ChecksumMismatch:
      return "checksum mismatch in block " + Count(w.a) + "; its data are used";
    case WarningKind::BlockCounterGap:
      return "block " + Count(w.a) + " expected, block " + Count(w.b) + " found";
    case WarningKind::ColumnsMaySwapped:
      return "E looks like a northing and N like an easting; columns may be swapped";
    case WarningKind::UnsupportedRecord:
      return "record not supported, skipped: " + text;
    case WarningKind::UnsupportedSetting:
      return "setting not supported: " + text;
    case WarningKind::DefaultSettings:
      return "assumed: " + text;
    case WarningKind::UnverifiedLayout:
      return "layout read on a guess: " + text;
    case WarningKind::NotGbk:
      return "characters without a GBK form written as '?'";
    case WarningKind::SwappedAxes:
      return "coordinates read easting first";
    case WarningKind::VerticalKindUnknown:
      return "vertical angle kind '" + text + "' unknown; zenith assumed";
    case WarningKind::NewSetupSuspected:
      return "instrument height changed without a new station: a new setup?";
    case WarningKind::ReductionOutOfRange:
      return "shot reduces to no finite coordinate below 10^10; no point made";
    case WarningKind::NameReplaced:
      return "name '" + text + "' is neither UTF-8 nor GBK; written with U+FFFD in its place";
    case WarningKind::CodeReplaced:
      return "code '" + text + "' is neither UTF-8 nor GBK; written with U+FFFD in its place";
    case WarningKind::CodeAsLayer:
      return "code '" + text + "' written as layer '" + Printable(w.detail) + "'";
    case WarningKind::CodesShareLayer: {
      // An empty code stands for points without a code, e.g. text "" and detail "A" give "points
      // without a code and code 'A' share one layer".
      const auto code = [](const std::string& c) {
        return c.empty() ? std::string("points without a code") : "code '" + Printable(c) + "'";
      };
      return code(w.text) + " and " + code(w.detail) + " share one layer";
    }
    case WarningKind::CrsUnitRefused:
      return "the data's unit is not " + text + ", the unit of " + w.detail;
    case WarningKind::CrsUnitTaken:
      return "the data declare no unit: taken to be in " + text + ", the unit of " + w.detail;
    case WarningKind::CrsNoWay:
      return "no way to WGS 84 from " + w.detail + ": " + text;
    case WarningKind::CrsZoneNumber:
      return "point '" + text + "' has the easting " + Length(w.a) +
             ", which breaks the coordinate system's zone rule";
    case WarningKind::CrsNotTransformed:
      return "point '" + text + "' cannot be carried to WGS 84 by PROJ";
    case WarningKind::CrsOutsideArea:
      return "point '" + text + "' lies outside the coordinate system's area of use";
    case WarningKind::CrsBallpark:
      return "only a ballpark operation from " + w.detail +
             " to WGS 84: positions may be off by tens of metres or more";
  }
  // A kind value that no case names is still reported, as its number, so the warning is not lost.
  return "warning " + std::to_string(static_cast<int>(w.kind));
}

std::string MisfitText(const survey::Misfit& misfit, std::string_view target) {
  // Every reason except NameEmpty uses this prefix; NameEmpty names only the target, so no empty
  // name is quoted.
  const std::string what = "point '" + Printable(misfit.name) + "' does not fit " +
                           std::string(target) + ": ";
  switch (misfit.reason) {
    case survey::MisfitReason::NameEmpty:
      return "a point without a name does not fit " + std::string(target);
    case survey::MisfitReason::NameTooLong:
      return what + "name too long";
    case survey::MisfitReason::NameCharacters:
      return what + "name has characters the format cannot hold";
    case survey::MisfitReason::CodeTooLong:
      return what + "code too long";
    case survey::MisfitReason::CodeCharacters:
      return what + "code has characters the format cannot hold";
    case survey::MisfitReason::ValueTooLarge:
      return what + "a coordinate is too large for the field, 10^10 or more, or not a number";
  }
  // A reason value that no case names still yields a message.
  return what + "unknown reason";
}

}  // namespace survey_cli
