// Carlson RW5: comma records whose fields each start with a two-character code. A field
// starting with `--` is a note that runs to the end of the line, commas included, and a
// line starting with `--` is a commented-out record: real files carry dozens of them.
#include <cmath>
#include <string>

#include "survey/angle.h"
#include "survey/lines.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/fields.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

// The coded fields of one record, each value trimmed; the note, if any, as its bytes.
struct Record {
  std::string_view type;
  std::array<std::string_view, 12> codes{};
  std::array<std::string_view, 12> values{};
  std::size_t count = 0;
  std::string_view note;

  // The value of the first field coded `code`, or nothing.
  std::optional<std::string_view> Get(std::string_view code) const {
    for (std::size_t i = 0; i < count; ++i)
      if (codes[i] == code) return values[i];
    return std::nullopt;
  }
};

Record Split(std::string_view line) {
  Record r;
  std::size_t cut = line.find(',');
  r.type = Trim(line.substr(0, cut));
  while (cut != std::string_view::npos && r.count < r.codes.size()) {
    line.remove_prefix(cut + 1);
    const std::string_view lead = Trim(line);
    if (lead.starts_with("--")) {
      r.note = Trim(lead.substr(2));
      break;
    }
    cut = line.find(',');
    const std::string_view field = line.substr(0, cut);
    // Codes such as "N " and "E " carry their blank; the value may follow one more.
    const std::string_view unindented = field.substr(
        std::min(field.find_first_not_of(' '), field.size()));
    if (unindented.size() < 2) continue;
    r.codes[r.count] = unindented.substr(0, 2);
    r.values[r.count] = Trim(unindented.substr(2));
    ++r.count;
  }
  return r;
}

class Rw5Reader {
 public:
  explicit Rw5Reader(const ReadOptions& options) : reduction_(options, result_) {}

  ReadResult Run(std::string_view input) {
    RememberOnlyNamesLookedUp(input);
    // "SS,P,,1,0,0": no shorter record makes a point.
    ReservePointPerLine(result_, input, 10);
    LineCursor cursor(input);
    std::string_view line;
    long number = 0;
    while (cursor.Next(line, number)) {
      if (Trim(line).starts_with("--")) continue;  // a note, even when it looks like a record
      const Record r = Split(line);
      if (r.type == "MO") {
        Mode(r, number);
      } else if (r.type == "SP") {
        StorePoint(r, number);
      } else if (r.type == "OC") {
        Occupy(r, number);
      } else if (r.type == "BK") {
        Backsight(r, number);
      } else if (r.type == "LS") {
        Heights(r, number);
      } else if (r.type == "SS" || r.type == "TR" || r.type == "BD" || r.type == "BR" ||
                 r.type == "FD" || r.type == "FR") {
        Shot(r, number);
      }
      // JB, OF, GPS, GS and the rest hold no point of ours.
    }
    return std::move(result_);
  }

 private:
  // An occupied point (OC) without coordinates finds its own by name, and a backsight
  // (BK) its point; no other name is ever looked up.
  void RememberOnlyNamesLookedUp(std::string_view input) {
    Reduction::NameSet names;
    LineCursor cursor(input);
    std::string_view line;
    long number = 0;
    while (cursor.Next(line, number)) {
      if (Trim(line).starts_with("--")) continue;
      const std::string_view type = Trim(line.substr(0, line.find(',')));
      if (type != "OC" && type != "BK") continue;
      names.emplace(Split(line).Get(type == "OC" ? "OP" : "BP").value_or(std::string_view{}));
    }
    reduction_.RememberOnly(std::move(names));
  }

  void Mode(const Record& r, long number) {
    if (const auto ad = r.Get("AD")) fromSouth_ = *ad == "1";
    if (const auto au = r.Get("AU")) {
      if (*au == "0") {
        angleUnit_ = AngleUnit::DmsText;
      } else if (*au == "1") {
        angleUnit_ = AngleUnit::Gon;
      } else {
        AddWarning(result_.warnings, WarningKind::UnknownUnit, number, *au);
      }
    }
    if (const auto un = r.Get("UN")) {
      if (*un == "0") {
        result_.unit = LinearUnit::Foot;
      } else if (*un == "1") {
        result_.unit = LinearUnit::Metre;
      } else if (*un == "2") {
        result_.unit = LinearUnit::UsFoot;
      } else {
        AddWarning(result_.warnings, WarningKind::UnknownUnit, number, *un);
      }
    }
    if (const auto sf = r.Get("SF")) {
      const auto factor = ParseDecimal(*sf);
      if (factor && std::abs(*factor - 1) > 1e-12)
        result_.warnings.push_back({WarningKind::ScaleFactor, number, {}, *factor});
    }
  }

  // `N `, `E `, `EL` of a record: nothing when it has no plan coordinates; damaged when
  // one of them is not a number.
  bool Coordinates(const Record& r, std::optional<Xyz>& at) {
    const auto n = r.Get("N ");
    const auto e = r.Get("E ");
    const auto el = r.Get("EL");
    if (!n && !e) return true;
    const auto nv = n ? ParseDecimal(*n) : std::nullopt;
    const auto ev = e ? ParseDecimal(*e) : std::nullopt;
    if (!nv || !ev) return false;
    Xyz xyz{*ev, *nv, std::nullopt};
    if (el && !el->empty()) {
      xyz.h = ParseDecimal(*el);
      if (!xyz.h) return false;
    }
    at = xyz;
    return true;
  }

  void StorePoint(const Record& r, long number) {
    std::optional<Xyz> at;
    if (!Coordinates(r, at) || !at)
      return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, "SP");
    const std::string_view name = r.Get("PN").value_or(std::string_view{});
    reduction_.Remember(name, *at);
    AddPoint(result_, name, r.note, *at, number, PointKind::Coordinate);
  }

  void Occupy(const Record& r, long number) {
    std::optional<Xyz> at;
    if (!Coordinates(r, at))
      return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, "OC");
    const std::string_view name = r.Get("OP").value_or(std::string_view{});
    if (at) {
      reduction_.Remember(name, *at);
    } else {
      at = reduction_.Find(name);
    }
    reduction_.SetStation(name, at, instrumentHeight_.value_or(0), number);
    AddPoint(result_, name, r.note, reduction_.StationAt(), number, PointKind::Station);
    backsightAzimuth_ = 0;
  }

  // α_bs from the two points where both are known, else the recorded BS; the circle
  // reading BC removed. Angles right are then circle readings on that orientation.
  void Backsight(const Record& r, long number) {
    std::optional<double> azimuth;
    double circle = 0;
    if (const auto bs = r.Get("BS"); bs && !bs->empty()) {
      azimuth = Angle(*bs, number);
      if (!azimuth) return;
      if (fromSouth_) azimuth = NormaliseAngle(*azimuth + kPi);
    }
    if (const auto bc = r.Get("BC"); bc && !bc->empty()) {
      const auto reading = Angle(*bc, number);
      if (!reading) return;
      circle = *reading;
    }
    std::optional<Xyz> backsight;
    if (const auto bp = r.Get("BP"); bp && !bp->empty()) backsight = reduction_.FindBacksight(*bp);
    reduction_.OrientFromBacksight(backsight, azimuth, circle, number);
    backsightAzimuth_ = NormaliseAngle(reduction_.Orientation() + circle);
    if (circle != 0 && !circleWarned_) {
      // Whether AR already has BC removed is unproven; BC was 0 in every file seen.
      AddWarning(result_.warnings, WarningKind::UnverifiedLayout, number, "BC");
      circleWarned_ = true;
    }
  }

  void Heights(const Record& r, long number) {
    const auto hi = r.Get("HI");
    const auto hr = r.Get("HR");
    const auto i = hi ? ParseDecimal(*hi) : std::nullopt;
    const auto t = hr ? ParseDecimal(*hr) : std::nullopt;
    if ((hi && !i) || (hr && !t))
      return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, "LS");
    if (i) {
      instrumentHeight_ = i;
      reduction_.SetInstrumentHeight(*i);
    }
    if (t) targetHeight_ = *t;
  }

  void Shot(const Record& r, long number) {
    Observation shot;
    shot.targetHeight = targetHeight_;

    // The azimuth the record gives, turned into a circle reading on this station's ω.
    std::optional<double> azimuth;
    if (const auto az = r.Get("AZ")) {
      azimuth = Angle(*az, number);
      if (azimuth && fromSouth_) azimuth = *azimuth + kPi;
    } else if (const auto ar = r.Get("AR")) {
      if (const auto a = Angle(*ar, number)) azimuth = reduction_.Orientation() + *a;
    } else if (const auto al = r.Get("AL")) {
      if (const auto a = Angle(*al, number)) azimuth = reduction_.Orientation() - *a;
    } else if (const auto dr = r.Get("DR")) {
      if (const auto a = Angle(*dr, number)) azimuth = backsightAzimuth_ + kPi + *a;
    } else if (const auto dl = r.Get("DL")) {
      if (const auto a = Angle(*dl, number)) azimuth = backsightAzimuth_ + kPi - *a;
    } else if (const auto br = r.Get("BR")) {
      azimuth = Bearing(*br, number);
    } else {
      return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, r.type);
    }
    if (!azimuth) return;  // warned already

    if (const auto ze = r.Get("ZE")) {
      shot.vertical = Angle(*ze, number);
      shot.verticalKind = VerticalKind::Zenith;
      if (!shot.vertical) return;
    } else if (const auto va = r.Get("VA")) {
      shot.vertical = Angle(*va, number);
      shot.verticalKind = VerticalKind::Elevation;
      if (!shot.vertical) return;
    } else if (const auto ce = r.Get("CE")) {
      shot.heightDiff = ParseDecimal(*ce);
      if (!shot.heightDiff)
        return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, r.type);
    }

    if (const auto sd = r.Get("SD")) {
      shot.slope = ParseDecimal(*sd);
      if (!shot.slope)
        return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, r.type);
    } else if (const auto hd = r.Get("HD")) {
      shot.horizontal = ParseDecimal(*hd);
      if (!shot.horizontal)
        return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, r.type);
    }
    // A height difference with a horizontal distance needs no angle; a slope distance
    // with one is reduced by Pythagoras, which the reduction does.

    shot.hz = *azimuth - reduction_.Orientation();
    const auto reduced = reduction_.Reduce(shot, number);
    if (!reduced) return;
    const std::string_view name = r.Get("FP").value_or(std::string_view{});
    reduction_.RememberShot(name, reduced->at);
    AddPoint(result_, name, r.note, reduced->at, number, PointKind::Observation);
  }

  // `N12.3456E`: the quadrant letters around a DMS (or gon) bearing.
  std::optional<double> Bearing(std::string_view text, long number) {
    if (text.size() < 3) {
      AddWarning(result_.warnings, WarningKind::DamagedRecord, number, text);
      return std::nullopt;
    }
    const char from = text.front();
    const char to = text.back();
    const auto b = Angle(text.substr(1, text.size() - 2), number);
    if (!b) return std::nullopt;
    if (from == 'N' && to == 'E') return *b;
    if (from == 'S' && to == 'E') return kPi - *b;
    if (from == 'S' && to == 'W') return kPi + *b;
    if (from == 'N' && to == 'W') return kFullCircle - *b;
    AddWarning(result_.warnings, WarningKind::DamagedRecord, number, text);
    return std::nullopt;
  }

  std::optional<double> Angle(std::string_view text, long number) {
    return AngleOrWarn(text, angleUnit_, number, result_.warnings);
  }

  ReadResult result_;
  Reduction reduction_;
  AngleUnit angleUnit_ = AngleUnit::DmsText;
  bool fromSouth_ = false;
  bool circleWarned_ = false;
  std::optional<double> instrumentHeight_;
  double targetHeight_ = 0;
  double backsightAzimuth_ = 0;
};

}  // namespace

ReadResult ReadRw5(std::string_view input, const ReadOptions& options) {
  return Rw5Reader(options).Run(input);
}

// Record types followed by their coded first fields.
int DetectRw5(std::string_view input) {
  LineCursor cursor(input.substr(0, 8192));
  std::string_view line;
  long number = 0;
  int hits = 0;
  int lines = 0;
  while (cursor.Next(line, number) && number <= 200) {
    if (line.empty()) continue;
    ++lines;
    for (std::string_view mark : {"MO,AD", "OC,OP", "SP,PN", "BK,OP", "LS,H", "SS,OP", "TR,OP",
                                  "FD,OP", "FR,OP", "BD,OP", "BR,OP", "JB,NM", "--"}) {
      if (line.starts_with(mark)) {
        ++hits;
        break;
      }
    }
  }
  if (hits == 0) return 0;
  return hits * 2 >= lines ? 90 : 50;
}

}  // namespace survey
