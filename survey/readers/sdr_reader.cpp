// Sokkia SDR33 and SDR2x: fixed columns, two-digit record types. The 00 header says the
// angle unit, the distance unit and, above all, the coordinate order (N,E or E,N); the
// 01 record says whether vertical angles are zenith or elevation. SDR33 fields are 16
// columns wide, SDR2x names 4 and numbers 10.
#include <optional>
#include <string>
#include <string_view>

#include "survey/angle.h"
#include "survey/lines.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/fields.h"
#include "survey/readers/readers.h"
#include "survey/reduction.h"

namespace survey {
namespace {

// A field by 1-based columns, blanks trimmed; empty where the line is shorter.
std::string_view Field(std::string_view line, std::size_t from, std::size_t to) {
  // Columns takes 1-based inclusive spans: SDR33's station name at 5–20 is the 16 columns the
  // header comment gives, SDR2x's at 5–8 the 4 columns.
  return Trim(Columns(line, from, to));
}

// Column spans of one record layout, as (from, to) pairs.
struct Span {
  std::size_t from, to;
};

// Spans in record order: station fields serve 02, targetHeight 03, bs 07, coord 08 and obs 09. C1
// and C2 are the two plane coordinates in whichever order the header sets.
struct Layout {
  Span stationName, stationC1, stationC2, stationH, stationI, stationCode;
  Span targetHeight;
  Span bsStation, bsName, bsAzimuth, bsReading;
  Span coordName, coordC1, coordC2, coordH, coordCode;
  Span obsStation, obsTarget, obsSlope, obsVertical, obsHz, obsCode;
};

// Each SDR33 span is 16 columns and follows the one before it, e.g. an 02 record's name in 5–20
// and its first coordinate in 21–36.
constexpr Layout kSdr33{{5, 20},  {21, 36}, {37, 52}, {53, 68}, {69, 84}, {85, 100},
                        {5, 20},  {5, 20},  {21, 36}, {37, 52}, {53, 68}, {5, 20},
                        {21, 36}, {37, 52}, {53, 68}, {69, 84}, {5, 20},  {21, 36},
                        {37, 52}, {53, 68}, {69, 84}, {85, 100}};
// SDR2x names take 4 columns and numbers 10, with 16 for codes. A 09 record's code therefore ends
// at column 58 and an 08 record's at 54, a limit GuessLayout relies on.
constexpr Layout kSdr2x{{5, 8},   {9, 18},  {19, 28}, {29, 38}, {39, 48}, {49, 64},
                        {5, 14},  {5, 8},   {9, 12},  {13, 22}, {23, 32}, {5, 8},
                        {9, 18},  {19, 28}, {29, 38}, {39, 54}, {5, 8},   {9, 12},
                        {13, 22}, {23, 32}, {33, 42}, {43, 58}};

// Reads the two leading digits as the record type, e.g. "09..." gives 9. Returns false and leaves
// type untouched when either is not a digit.
bool RecordType(std::string_view line, int& type) {
  if (line.size() < 2 || line[0] < '0' || line[0] > '9' || line[1] < '0' || line[1] > '9') {
    return false;
  }
  type = (line[0] - '0') * 10 + (line[1] - '0');
  return true;
}

// The constructor scans the whole input twice, for the layout and then for the names to keep.
// After that, Line takes the lines in order. The 00, 01 and 03 records set state that later 02,
// 07, 08 and 09 records read.
class SdrReader {
 public:
  SdrReader(std::string_view input, const ReadOptions& options, ReadResult& result)
      : input_(input), result_(result), reduction_(options, result) {
    // The layout must be chosen before NamesLookedUp, which reads the name spans through layout_.
    layout_ = GuessLayout();
    NamesLookedUp();
  }

  // Stores number in line_ for warnings, then dispatches the line by its record type.
  void Line(std::string_view line, long number);

 private:
  const Layout* GuessLayout() const;
  void NamesLookedUp();
  std::string_view ZeroVaNote();
  // Numeric fields: false after a warning when the field is damaged; `out` empty when
  // the field is empty.
  bool Number(std::string_view line, Span span, std::optional<double>& out);
  bool AngleField(std::string_view line, Span span, std::optional<double>& out);
  bool Coordinates(std::string_view line, Span c1, Span c2, Span h, std::optional<Xyz>& out);
  void NeedHeader();

  void Header(std::string_view line);
  void Instrument(std::string_view line);
  void Station(std::string_view line);
  void Backsight(std::string_view line);
  void CoordinateRecord(std::string_view line);
  void Shot(std::string_view line);

  std::string_view input_;
  ReadResult& result_;
  Reduction reduction_;
  // GuessLayout always returns one of the two tables, so this is never null once constructed.
  const Layout* layout_;
  // Number of the line being handled, attached to each warning.
  long line_ = 0;
  // Set by any 00 record. Until then, NeedHeader warns once and assumes metres.
  bool header_ = false;
  bool headerWarned_ = false;
  // From header column 45: true for E,N order; false for N,E and for an unknown code.
  bool eastFirst_ = false;
  // Empty after an unknown unit code, in which case AngleField converts as degrees.
  std::optional<AngleUnit> angleUnit_ = AngleUnit::Degrees;
  bool anglesUsable_ = true;  // clockwise circle, known unit
  // From the latest 01 record. Zenith unless column 51 or the "Zero VA:" note says elevation.
  VerticalKind vertical_ = VerticalKind::Zenith;
  // From the latest 03 record; used by every later shot until the next 03.
  double targetHeight_ = 0;
  // Keeps the 11-record warning to one per input.
  bool reducedWarned_ = false;
  // What a "Zero VA:" note says, looked up in the whole input once, at the first 01
  // record that needs it: a long file has an 01 record for every setup.
  std::optional<std::string_view> zeroVaNote_;
};

// The first 00 header whose version field names SDR33 or SDR2 decides. Without one, any 08 or 09
// line longer than 58 columns, past every SDR2x field, picks SDR33.
const Layout* SdrReader::GuessLayout() const {
  LineCursor cursor(input_);
  std::string_view line;
  long number;
  bool longShots = false;
  while (cursor.Next(line, number)) {
    // A leading STX byte is dropped so the record type starts at column 1.
    if (!line.empty() && line.front() == '\x02') line.remove_prefix(1);
    if (line.substr(0, 2) == "00") {
      std::string_view version = Field(line, 5, 20);
      if (version.substr(0, 5) == "SDR33") return &kSdr33;
      if (version.substr(0, 4) == "SDR2") return &kSdr2x;
    }
    if ((line.substr(0, 2) == "08" || line.substr(0, 2) == "09") && line.size() > 58) {
      longShots = true;
    }
  }
  return longShots ? &kSdr33 : &kSdr2x;
}

// A station (02) or a backsight (07) record names the only points ever looked up.
void SdrReader::NamesLookedUp() {
  Reduction::NameSet names;
  LineCursor cursor(input_);
  std::string_view line;
  long number;
  while (cursor.Next(line, number)) {
    if (!line.empty() && line.front() == '\x02') line.remove_prefix(1);
    const std::string_view type = line.substr(0, 2);
    // The span is picked before the type is tested, but it is only used for 02 and 07.
    const Span span = type == "02" ? layout_->stationName : layout_->bsName;
    if (type == "02" || type == "07") names.emplace(Field(line, span.from, span.to));
  }
  // Scanned ahead in the constructor, so names are known even for shots met before the station or
  // backsight record that names them.
  reduction_.RememberOnly(std::move(names));
}

void SdrReader::Line(std::string_view line, long number) {
  line_ = number;
  if (!line.empty() && line.front() == '\x03') return;  // the download's closing line
  // Same STX handling as the constructor's scans, so the columns line up.
  if (!line.empty() && line.front() == '\x02') line.remove_prefix(1);
  int type;
  // Blank lines and lines without a two-digit type are ignored, as are types with no case below.
  if (Trim(line).empty() || !RecordType(line, type)) return;
  switch (type) {
    case 0:
      Header(line);
      break;
    case 1:
      Instrument(line);
      break;
    case 2:
      Station(line);
      break;
    case 3: {
      std::optional<double> t;
      // An empty 03 height resets to 0. A damaged one warns and keeps the previous height.
      if (Number(line, layout_->targetHeight, t)) targetHeight_ = t.value_or(0);
      break;
    }
    case 7:
      Backsight(line);
      break;
    case 8:
      CoordinateRecord(line);
      break;
    case 9:
      Shot(line);
      break;
    case 11:
      // The 11 record is not read; only its first occurrence warns.
      if (!reducedWarned_)
        AddWarning(result_.warnings, WarningKind::UnsupportedRecord, line_, "11");
      reducedWarned_ = true;
      break;
    default:
      break;
  }
}

// out is cleared first, so no value from an earlier field survives. The warning quotes the
// record's first four characters.
bool SdrReader::Number(std::string_view line, Span span, std::optional<double>& out) {
  out.reset();
  std::string_view text = Field(line, span.from, span.to);
  if (text.empty()) return true;
  out = ParseDecimal(text);
  if (!out) AddWarning(result_.warnings, WarningKind::DamagedRecord, line_, line.substr(0, 4));
  return out.has_value();
}

// Converts from the header's unit, or as degrees when that unit was unknown. Shots are dropped in
// that case anyway, because anglesUsable_ is false.
bool SdrReader::AngleField(std::string_view line, Span span, std::optional<double>& out) {
  if (!Number(line, span, out)) return false;
  if (out) out = ToRadians(*out, angleUnit_.value_or(AngleUnit::Degrees));
  return true;
}

bool SdrReader::Coordinates(std::string_view line, Span c1, Span c2, Span h,
                            std::optional<Xyz>& out) {
  out.reset();
  std::optional<double> first, second, height;
  if (!Number(line, c1, first) || !Number(line, c2, second) || !Number(line, h, height)) {
    return false;
  }
  // Both plane coordinates are needed; with either missing, out stays empty and true is returned
  // so the caller decides. Xyz takes east first: in N,E order, fields 1000.0 and 2000.0 become
  // east 2000.0, north 1000.0. Height may stay empty.
  if (first && second) {
    out = eastFirst_ ? Xyz{*first, *second, height} : Xyz{*second, *first, height};
  }
  return true;
}

void SdrReader::NeedHeader() {
  if (header_ || headerWarned_) return;
  headerWarned_ = true;
  AddWarning(result_.warnings, WarningKind::DefaultSettings, 0, "degrees, metres, N-E order");
  result_.unit = LinearUnit::Metre;
}

void SdrReader::Header(std::string_view line) {
  header_ = true;
  // A column past the line's end reads as a blank and falls into each switch's default.
  auto column = [&](std::size_t c) { return line.size() >= c ? line[c - 1] : ' '; };
  // Reset per header, so a later header with usable settings makes angles usable again.
  anglesUsable_ = true;
  switch (column(41)) {
    case '1':
      angleUnit_ = AngleUnit::Degrees;
      break;
    case '2':
      angleUnit_ = AngleUnit::Gon;
      break;
    case '4':
      angleUnit_ = AngleUnit::Mil;
      break;
    case '3':
      angleUnit_ = AngleUnit::Mil;
      AddWarning(result_.warnings, WarningKind::DefaultSettings, line_, "angle unit 3 read as mil");
      break;
    // An unknown code leaves no unit. Later angles then convert as degrees, but shots are dropped.
    default:
      angleUnit_.reset();
      anglesUsable_ = false;
      AddWarning(result_.warnings, WarningKind::UnknownUnit, line_, Field(line, 41, 41));
  }
  switch (column(42)) {
    case '1':
      result_.unit = LinearUnit::Metre;
      break;
    case '2':
      result_.unit = LinearUnit::Foot;
      break;
    // An unknown code leaves result_.unit unchanged.
    default:
      AddWarning(result_.warnings, WarningKind::UnknownUnit, line_, Field(line, 42, 42));
      break;
  }
  switch (column(45)) {
    case '1':
      eastFirst_ = false;
      break;
    case '2':
      eastFirst_ = true;
      break;
    default:
      eastFirst_ = false;
      AddWarning(result_.warnings, WarningKind::DefaultSettings, line_, "N-E order");
  }
  // Any value but 1 in column 46 makes shots unusable until the next header.
  if (column(46) != '1') {
    anglesUsable_ = false;
    AddWarning(result_.warnings, WarningKind::UnsupportedSetting, line_, Field(line, 46, 46));
  }
}

void SdrReader::Instrument(std::string_view line) {
  // Column 51 (index 50): 1 means zenith, 2 means elevation.
  char zero = line.size() >= 51 ? line[50] : ' ';
  if (zero == '1') {
    vertical_ = VerticalKind::Zenith;
  } else if (zero == '2') {
    vertical_ = VerticalKind::Elevation;
  } else {
    // A longer model name shifts the column; a note may say it instead.
    vertical_ = VerticalKind::Zenith;
    const std::string_view said = ZeroVaNote();
    // A note starting "Horizon" means elevation, and one starting "Zenith" confirms the default.
    // Anything else, including no note at all, warns and keeps zenith.
    if (said.substr(0, 7) == "Horizon") {
      vertical_ = VerticalKind::Elevation;
    } else if (said.substr(0, 6) != "Zenith") {
      AddWarning(result_.warnings, WarningKind::VerticalKindUnknown, line_, Field(line, 51, 51));
    }
  }
}

// The search runs once. A missing note is cached as an empty view so later 01 records don't search
// again. The seven characters after the label are kept, or fewer at the input's end.
std::string_view SdrReader::ZeroVaNote() {
  if (!zeroVaNote_) {
    const std::size_t note = input_.find("Zero VA: ");
    zeroVaNote_ = note == std::string_view::npos ? "" : input_.substr(note + 9, 7);
  }
  return *zeroVaNote_;
}

void SdrReader::Station(std::string_view line) {
  NeedHeader();
  const Layout& l = *layout_;
  std::optional<Xyz> at;
  std::optional<double> i;
  // A damaged coordinate or height field drops the whole record; its warning has already been
  // given.
  if (!Coordinates(line, l.stationC1, l.stationC2, l.stationH, at) ||
      !Number(line, l.stationI, i)) {
    return;
  }
  std::string_view name = Field(line, l.stationName.from, l.stationName.to);
  // Only a station with coordinates of its own becomes a known point: one placed at the
  // origin must never orient a later station.
  if (at && !name.empty()) reduction_.Remember(name, *at);
  // A station without coordinates takes those remembered earlier under its name, if any.
  if (!at) at = reduction_.Find(name);
  // A blank instrument height counts as 0.
  reduction_.SetStation(name, at, i.value_or(0), line_);
  // The point is placed where the reduction now holds the station, not at the raw fields.
  AddPoint(result_, name, Field(line, l.stationCode.from, l.stationCode.to), reduction_.StationAt(),
           line_, PointKind::Station);
}

void SdrReader::Backsight(std::string_view line) {
  const Layout& l = *layout_;
  std::optional<double> azimuth, reading;
  // A blank azimuth is passed on as empty and a blank reading as 0. A damaged angle drops the
  // record.
  if (!AngleField(line, l.bsAzimuth, azimuth) || !AngleField(line, l.bsReading, reading)) return;
  std::string_view name = Field(line, l.bsName.from, l.bsName.to);
  reduction_.OrientFromBacksight(reduction_.FindBacksight(name), azimuth, reading.value_or(0),
                                 line_);
}

void SdrReader::CoordinateRecord(std::string_view line) {
  NeedHeader();
  const Layout& l = *layout_;
  std::optional<Xyz> at;
  if (!Coordinates(line, l.coordC1, l.coordC2, l.coordH, at)) return;
  // Unlike 02, where empty coordinates mean a lookup by name, an 08 record must carry both.
  if (!at) {
    AddWarning(result_.warnings, WarningKind::DamagedRecord, line_, line.substr(0, 4));
    return;
  }
  const std::string_view name = Field(line, l.coordName.from, l.coordName.to);
  // An unnamed point is still listed but can never be looked up.
  if (!name.empty()) reduction_.Remember(name, *at);
  AddPoint(result_, name, Field(line, l.coordCode.from, l.coordCode.to), *at, line_,
           PointKind::Coordinate);
}

void SdrReader::Shot(std::string_view line) {
  NeedHeader();
  const Layout& l = *layout_;
  std::optional<double> slope, vertical, hz;
  if (!Number(line, l.obsSlope, slope) || !AngleField(line, l.obsVertical, vertical) ||
      !AngleField(line, l.obsHz, hz)) {
    return;
  }
  // A shot with no slope distance, a zero one, or one taken while angles are unusable is skipped
  // without a warning.
  if (!slope || *slope == 0 || !anglesUsable_) return;
  // A missing horizontal angle warns. A missing vertical angle is passed on empty.
  if (!hz) {
    AddWarning(result_.warnings, WarningKind::DamagedRecord, line_, line.substr(0, 4));
    return;
  }
  Observation shot;
  shot.hz = *hz;
  shot.vertical = vertical;
  shot.verticalKind = vertical_;
  shot.slope = slope;
  shot.targetHeight = targetHeight_;
  std::optional<Reduced> reduced = reduction_.Reduce(shot, line_);
  if (!reduced) return;
  const std::string_view name = Field(line, l.obsTarget.from, l.obsTarget.to);
  // Only names that a station or backsight record looks up are worth keeping.
  if (!name.empty()) reduction_.RememberShot(name, reduced->at);
  AddPoint(result_, name, Field(line, l.obsCode.from, l.obsCode.to), reduced->at, line_,
           PointKind::Observation);
}

}  // namespace

ReadResult ReadSdr(std::string_view input, const ReadOptions& options) {
  ReadResult result;
  // A record with its type, a name and a number is 10 bytes at least.
  ReservePointPerLine(result, input, 10);
  // Constructing the reader already scans the whole input twice before FeedLines passes it on.
  SdrReader reader(input, options, result);
  FeedLines(input, reader);
  return result;
}

int DetectSdr(std::string_view input) {
  // Only the first 64 KiB and at most 50 nonblank lines are examined.
  LineCursor cursor(input.substr(0, 64 * 1024));
  std::string_view line;
  long number;
  int seen = 0, matching = 0;
  while (seen < 50 && cursor.Next(line, number)) {
    // STX or ETX is stripped, and the rest of the line is still scored.
    if (!line.empty() && (line.front() == '\x02' || line.front() == '\x03')) line.remove_prefix(1);
    if (Trim(line).empty()) continue;
    ++seen;
    // A first record starting "00NM" settles detection at once with 95.
    if (line.substr(0, 4) == "00NM") return 95;
    int type;
    // A line matches when its type is 0–13 and columns 3 and 4 are capital letters.
    if (line.size() >= 4 && RecordType(line, type) && type <= 13 && line[2] >= 'A' &&
        line[2] <= 'Z' && line[3] >= 'A' && line[3] <= 'Z') {
      ++matching;
    }
  }
  if (seen == 0) return 0;
  // Proportional score out of 80, e.g. 45 matching lines of 50 give 72.
  return 80 * matching / seen;
}

}  // namespace survey
