// GTS-7: keyword records (a keyword, blanks, then comma-separated values) and the comma
// coordinate lists of the same family (name,E,N,H,code). A header line (STN, BKB, BS, FS,
// SS) owns the XYZ, HV, SD or HD line right after it, so a header stays pending until the
// next line shows whether it has one.
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "survey/angle.h"
#include "survey/lines.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/readers.h"
#include "survey/reduction.h"

namespace survey {
namespace {

// Split fills at most this many slots; GTS-7 records use up to five fields, and the last slot
// swallows any remaining commas.
constexpr std::size_t kMaxValues = 6;

// Up to kMaxValues comma-separated values, blanks trimmed; the last one keeps the rest.
struct Values {
  std::array<std::string_view, kMaxValues> at{};
  std::size_t count = 0;
  // A field past the count reads as empty, so callers test optional fields with empty() instead of
  // checking the count first.
  std::string_view operator[](std::size_t i) const {
    return i < count ? at[i] : std::string_view();
  }
};

// Commas are searched only while another slot remains; empty text still gives one empty value
// (count 1). Example: "P1, 10.5 ,20" gives count 3 and "P1", "10.5", "20", each trimmed of blanks.
Values Split(std::string_view text) {
  Values values;
  while (values.count < kMaxValues) {
    std::size_t comma = values.count + 1 < kMaxValues ? text.find(',') : std::string_view::npos;
    values.at[values.count++] = Trim(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return values;
}

// None marks a line that is not a keyword record (a comma list row, or text that is skipped);
// Ignored is read and dropped without a warning.
enum class Keyword { None, Ignored, Units, Scale, Stn, Xyz, Bkb, Shot, Hv, Sd, Hd, Unsupported };

// Matching is exact and case-sensitive, so "stn" classifies as None.
Keyword Classify(std::string_view word) {
  if (word == "JOB" || word == "DATE" || word == "NAME" || word == "INST" || word == "NOTE" ||
      word == "ATMOS" || word == "TEMP") {
    return Keyword::Ignored;
  }
  if (word == "UNITS") return Keyword::Units;
  if (word == "SCALE") return Keyword::Scale;
  if (word == "STN") return Keyword::Stn;
  if (word == "XYZ") return Keyword::Xyz;
  if (word == "BKB") return Keyword::Bkb;
  if (word == "BS" || word == "FS" || word == "SS") return Keyword::Shot;
  if (word == "HV") return Keyword::Hv;
  if (word == "SD") return Keyword::Sd;
  if (word == "HD") return Keyword::Hd;
  if (word == "OFFSET" || word == "PTL_OFF" || word == "MLM" || word == "CTL" ||
      word == "RES_OBS") {
    return Keyword::Unsupported;
  }
  return Keyword::None;
}

// The first blank-delimited token and what follows it.
std::string_view FirstToken(std::string_view line, std::string_view& rest) {
  // With no blank or tab the whole line is the token and rest is empty; only rest is trimmed.
  std::size_t end = line.find_first_of(" \t");
  if (end == std::string_view::npos) end = line.size();
  rest = Trim(line.substr(end));
  return line.substr(0, end);
}

// Line is called once per input line in order, then Finish once, which flushes a header still
// waiting for its body.
class Gts7Reader {
 public:
  Gts7Reader(const ReadOptions& options, ReadResult& result)
      : result_(result), reduction_(options, result) {}

  void Line(std::string_view line, long number);
  void Finish() { Flush(); }

 private:
  // The header record waiting for its XYZ, HV, SD or HD line; kind None means nothing is pending.
  struct Pending {
    Keyword kind = Keyword::None;
    long line = 0;
    std::string name, code;
    std::optional<double> a, b;  // STN: i · BKB: the two angles · shots: t
  };

  std::optional<double> AngleValue(std::string_view text, long line);
  void Units(const Values& values);
  void Flush(const std::optional<Xyz>& at = std::nullopt);
  void Body(Keyword kind, const Values& values, long line);
  void ListRow(std::string_view line, long number);
  // A coordinate record: a point, and a known one for the stations that follow.
  void EmitCoordinate(std::string_view name, std::string_view code, const Xyz& at, long line);

  ReadResult& result_;
  Reduction reduction_;
  Pending pending_;
  // DMS text until a UNITS record with "G" switches to gon; it applies to every angle read after
  // that record.
  AngleUnit angleUnit_ = AngleUnit::DmsText;
  // Set by any UNITS record, even one whose values are empty or unknown; Body uses it to warn once
  // when distances are reduced on default units.
  bool unitsSeen_ = false;
  bool unitsWarned_ = false;
  bool swapWarned_ = false;
  // Holds each UNITS-less kind's keyword followed by a blank, so each unsupported keyword is
  // warned about once per file.
  std::string unsupportedWarned_;  // the kinds already warned about, blank-separated
};

// A blank line changes nothing and keeps the pending header; XYZ completes a pending station or
// backsight, HV/SD/HD consume a pending shot, and every other record first flushes what is
// pending.
void Gts7Reader::Line(std::string_view line, long number) {
  if (Trim(line).empty()) return;
  std::string_view rest;
  std::string_view word = FirstToken(line, rest);
  Keyword kind = Classify(word);
  if (kind == Keyword::None) {
    // A non-keyword line without a comma is dropped with no warning and leaves the pending header
    // in place.
    if (line.find(',') != std::string_view::npos) {
      // A coordinate row means the pending header got no body; it is flushed first so a station
      // set up from it precedes the row's point.
      Flush();
      ListRow(line, number);
    }
    return;  // other keywords: skipped silently
  }
  Values values = Split(rest);
  // E and N are required; H may be absent, but if present it must parse. Example: "XYZ 100,200"
  // gives h = nothing.
  if (kind == Keyword::Xyz) {
    std::optional<double> e = ParseDecimal(values[0]), n = ParseDecimal(values[1]);
    std::optional<double> h = values[2].empty() ? std::nullopt : ParseDecimal(values[2]);
    if (!e || !n || (!values[2].empty() && !h)) {
      AddWarning(result_.warnings, WarningKind::DamagedRecord, number, word);
      // The pending header is still flushed, without coordinates, so a station falls back to a
      // remembered point of its name.
      Flush();
      return;
    }
    // For a pending shot header the coordinates are dropped along with it, since Flush handles
    // only STN and BKB.
    Flush(Xyz{*e, *n, h});
    return;
  }
  if (kind == Keyword::Hv || kind == Keyword::Sd || kind == Keyword::Hd) {
    Body(kind, values, number);
    return;
  }
  Flush();
  switch (kind) {
    case Keyword::Units:
      Units(values);
      break;
    case Keyword::Scale:
      // Only the first of the two factors that parses and differs from 1 is reported, once, with
      // the factor in the warning; nothing is rescaled here.
      for (std::size_t i = 0; i < 2; ++i) {
        std::optional<double> factor = ParseDecimal(values[i]);
        if (factor && *factor != 1) {
          AddWarning(result_.warnings, WarningKind::ScaleFactor, number);
          result_.warnings.back().a = *factor;
          break;
        }
      }
      break;
    case Keyword::Stn:
    case Keyword::Bkb:
    case Keyword::Shot: {
      // Field layouts: STN name,i,code; BS/FS/SS name,t,code; BKB name,angle,angle.
      pending_.kind = kind;
      pending_.line = number;
      pending_.name.assign(values[0]);
      pending_.code.assign(kind == Keyword::Stn || kind == Keyword::Shot ? values[2] : "");
      if (kind == Keyword::Bkb) {
        // Both BKB angles use the unit in force now, so a UNITS record after the header does not
        // affect them.
        pending_.a = AngleValue(values[1], number);
        pending_.b = AngleValue(values[2], number);
      } else {
        // An empty height stays unset and later counts as 0. A bad one drops the header, so its
        // body line then meets no pending shot and is itself warned as damaged.
        pending_.a = values[1].empty() ? std::nullopt : ParseDecimal(values[1]);
        if (!values[1].empty() && !pending_.a) {
          AddWarning(result_.warnings, WarningKind::DamagedRecord, number, word);
          pending_.kind = Keyword::None;
        }
      }
      break;
    }
    case Keyword::Unsupported:
      if (unsupportedWarned_.find(word) == std::string::npos) {
        AddWarning(result_.warnings, WarningKind::UnsupportedRecord, number, word);
        unsupportedWarned_.append(word).push_back(' ');
      }
      break;
    default:
      break;
  }
}

// An empty field gives nothing without a warning; anything else goes to AngleOrWarn with the
// current unit.
std::optional<double> Gts7Reader::AngleValue(std::string_view text, long line) {
  if (text.empty()) return std::nullopt;
  return AngleOrWarn(text, angleUnit_, line, result_.warnings);
}

void Gts7Reader::Units(const Values& values) {
  unitsSeen_ = true;
  std::string_view distance = values[0], angle = values[1];
  if (distance == "M") result_.unit = LinearUnit::Metre;
  else if (distance == "F") result_.unit = LinearUnit::Foot;
  else if (!distance.empty()) AddWarning(result_.warnings, WarningKind::UnknownUnit, 0, distance);
  if (angle == "D") angleUnit_ = AngleUnit::DmsText;
  else if (angle == "G") angleUnit_ = AngleUnit::Gon;
  else if (!angle.empty()) AddWarning(result_.warnings, WarningKind::UnknownUnit, 0, angle);
}

// The pending record is moved out and reset before use, so whichever case runs, nothing stays
// pending afterwards.
void Gts7Reader::Flush(const std::optional<Xyz>& at) {
  Pending pending = std::move(pending_);
  pending_ = Pending{};
  switch (pending.kind) {
    case Keyword::Stn:
      // Only a station with coordinates of its own becomes a known point: one placed at
      // the origin must never orient a later station.
      if (at) reduction_.Remember(pending.name, *at);
      // Without its own XYZ the station takes the latest point of its name, or nothing; a missing
      // instrument height counts as 0.
      reduction_.SetStation(pending.name, at ? at : reduction_.Find(pending.name),
                            pending.a.value_or(0), pending.line);
      AddPoint(result_, pending.name, pending.code, reduction_.StationAt(), pending.line,
               PointKind::Station);
      break;
    case Keyword::Bkb: {
      // A backsight's own XYZ also becomes a coordinate point and is remembered under its name.
      if (at) EmitCoordinate(pending.name, {}, *at, pending.line);
      std::optional<Xyz> backsight = at ? at : reduction_.FindBacksight(pending.name);
      std::optional<double> azimuth = pending.a, reading = pending.b;
      // Which of the two angles is the azimuth is not proven: where the coordinates give
      // the azimuth, the angle that matches it (within 1') is taken as such.
      if (backsight && reduction_.StationKnown() && azimuth && reading) {
        const Xyz& station = reduction_.StationAt();
        // Grid azimuth from the station to the backsight, clockwise from north: a backsight 100 m
        // due east gives atan2(100, 0) = π/2.
        double computed = NormaliseAngle(
            std::atan2(backsight->e - station.e, backsight->n - station.n));
        // Distance around the circle, so angles on either side of north compare correctly:
        // computed 0.001 and angle 2π−0.001 differ by 0.002, not about 2π.
        auto off = [&](double angle) {
          double d = std::fabs(NormaliseAngle(angle) - computed);
          return std::min(d, kFullCircle - d);
        };
        constexpr double kOneMinute = kPi / (180 * 60);
        // The angles are swapped only when the first misses by more than 1' and the second is
        // within 1'; in every other case the written order stands.
        if (off(*azimuth) > kOneMinute && off(*reading) <= kOneMinute) std::swap(azimuth, reading);
      }
      reduction_.OrientFromBacksight(backsight, azimuth, reading.value_or(0), pending.line);
      break;
    }
    default:
      // This also covers a pending shot header whose body never came, and None.
      break;  // a shot header without a body: nothing measured
  }
}

// A body line owns only the shot header directly before it; the pending record is taken here, so
// it cannot also be flushed later.
void Gts7Reader::Body(Keyword kind, const Values& values, long line) {
  Pending pending = std::move(pending_);
  pending_ = Pending{};
  if (pending.kind != Keyword::Shot) {
    AddWarning(result_.warnings, WarningKind::DamagedRecord, line,
               kind == Keyword::Hv   ? "HV"
               : kind == Keyword::Sd ? "SD"
                                     : "HD");
    Flush();
    return;
  }
  // The HV line consumes the header and produces no point.
  if (kind == Keyword::Hv) return;  // angles only: no point
  // Warned at most once, and only when a distance shot arrives before any UNITS record.
  if (!unitsSeen_ && !unitsWarned_) {
    unitsWarned_ = true;
    AddWarning(result_.warnings, WarningKind::DefaultSettings, 0, "metres, DMS angles");
  }
  Observation shot;
  shot.targetHeight = pending.a.value_or(0);
  std::optional<double> hz = AngleValue(values[0], line);
  // Only an empty direction is warned about here; a non-empty one that fails is left to
  // AngleValue's own handling.
  if (!hz) {
    if (values[0].empty())
      AddWarning(result_.warnings, WarningKind::DamagedRecord, line,
                 kind == Keyword::Sd ? "SD" : "HD");
    return;
  }
  shot.hz = *hz;
  // SD needs direction, vertical angle and slope distance; a warning is added here only when the
  // vertical angle parsed and the slope did not.
  if (kind == Keyword::Sd) {
    shot.vertical = AngleValue(values[1], line);
    shot.slope = ParseDecimal(values[2]);
    if (!shot.vertical || !shot.slope) {
      if (shot.vertical) AddWarning(result_.warnings, WarningKind::DamagedRecord, line, "SD");
      return;
    }
  } else {
    // HD needs direction and horizontal distance; the height difference is optional but must parse
    // if written.
    shot.horizontal = ParseDecimal(values[1]);
    shot.heightDiff = ParseDecimal(values[2]);
    if (!shot.horizontal || (!values[2].empty() && !shot.heightDiff)) {
      AddWarning(result_.warnings, WarningKind::DamagedRecord, line, "HD");
      return;
    }
  }
  // Reduced with the header's line, so warnings and the point refer to the shot's header rather
  // than its body.
  std::optional<Reduced> reduced = reduction_.Reduce(shot, pending.line);
  if (!reduced) return;
  // Named shots are remembered so a later STN or BKB of that name can find the point.
  if (!pending.name.empty()) reduction_.RememberShot(pending.name, reduced->at);
  AddPoint(result_, pending.name, pending.code, reduced->at, pending.line, PointKind::Observation);
}

// Row layout name,E,N,H,code: the name, E and N are required, and H is optional but must parse if
// present.
void Gts7Reader::ListRow(std::string_view line, long number) {
  Values values = Split(line);
  std::optional<double> e = ParseDecimal(values[1]), n = ParseDecimal(values[2]);
  std::optional<double> h = values[3].empty() ? std::nullopt : ParseDecimal(values[3]);
  if (values[0].empty() || !e || !n || (!values[3].empty() && !h)) {
    AddWarning(result_.warnings, WarningKind::DamagedRecord, number, values[0]);
    return;
  }
  // Chinese grids: northings have 7 integer digits, eastings 6 or 8 (with the zone).
  auto digits = [](double v) {
    return v >= 1 ? static_cast<int>(std::log10(std::fabs(v))) + 1 : 0;
  };
  // Warned once per file; the row is still read as written.
  if (!swapWarned_ && digits(*e) == 7 && (digits(*n) == 6 || digits(*n) == 8)) {
    swapWarned_ = true;
    AddWarning(result_.warnings, WarningKind::ColumnsMaySwapped, number);
  }
  // The code is all after the fourth comma, commas included.
  std::size_t comma = std::string_view::npos, from = 0;
  // Finds the fourth comma, because Split keeps only the sixth field whole. Example:
  // "P1,1,2,3,TREE,OLD" gives code "TREE,OLD"; with fewer than four commas the search ends at npos
  // and the code is empty.
  for (int k = 0; k < 4 && from <= line.size(); ++k) {
    comma = line.find(',', from);
    from = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
  }
  std::string_view code = comma == std::string_view::npos ? "" : Trim(line.substr(comma + 1));
  EmitCoordinate(values[0], code, Xyz{*e, *n, h}, number);
}

void Gts7Reader::EmitCoordinate(std::string_view name, std::string_view code, const Xyz& at,
                                long line) {
  // An unnamed row is still emitted but cannot be found later.
  if (!name.empty()) reduction_.Remember(name, at);
  AddPoint(result_, name, code, at, line, PointKind::Coordinate);
}

}  // namespace

// Finish is needed so a header on the last line still becomes a station or backsight.
ReadResult ReadGts7(std::string_view input, const ReadOptions& options) {
  ReadResult result;
  Gts7Reader reader(options, result);
  FeedLines(input, reader);
  reader.Finish();
  return result;
}

// Scores at most 90, from the first 50 non-blank lines within the first 64 KiB.
int DetectGts7(std::string_view input) {
  LineCursor cursor(input.substr(0, 64 * 1024));
  std::string_view line, rest;
  long number;
  int seen = 0, keywords = 0, lists = 0, numericLast = 0;
  while (seen < 50 && cursor.Next(line, number)) {
    if (Trim(line).empty()) continue;
    ++seen;
    std::string_view word = FirstToken(line, rest);
    // A keyword must have text after it, so a lone "STN" line does not count.
    if (Classify(word) != Keyword::None && !rest.empty()) ++keywords;
    Values values = Split(line);
    if (values.count >= 4 && values.count <= 5 && !values[0].empty() && ParseDecimal(values[1]) &&
        ParseDecimal(values[2]) && (values[3].empty() || ParseDecimal(values[3]))) {
      ++lists;
      // A number in the last field fits name,code,E,N,H (the dat layout) better.
      if (values.count == 5 && ParseDecimal(values[4])) ++numericLast;
    }
  }
  if (seen == 0) return 0;
  // Integer arithmetic: 3 keyword lines out of 40 scores 90·3/40 = 6.
  if (keywords > 0) return 90 * keywords / seen;
  // A bare comma list is a weak guess: several formats look like it.
  if (lists * 2 <= seen) return 0;
  // Mostly numeric fifth fields gives the weaker 30, otherwise 55.
  return numericLast * 2 > lists ? 30 : 55;
}

}  // namespace survey
