// Nikon RAW v2.00 and its dialects: comma records, the first field the record type.
// Settings come from `CO` lines and hold from there on; coordinates follow the declared
// coordinate order; stations take their coordinates from the latest point of that name.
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

struct Settings {
  AngleUnit angle = AngleUnit::DmsText;
  VerticalKind vertical = VerticalKind::Zenith;
  bool eastFirst = false;  // NEZ unless the file says otherwise
  bool azimuthFromSouth = false;
  bool angleDeclared = false;
  bool verticalDeclared = false;
  bool orderDeclared = false;
  // Which defaults a record has relied on, for the one warning at the end.
  bool usedAngleDefault = false;
  bool usedVerticalDefault = false;
  bool usedOrderDefault = false;
};

// A field that may be empty: nothing when empty, damaged when not a number.
struct Number {
  bool ok = true;
  std::optional<double> value;
};

Number OptionalNumber(std::string_view field) {
  field = Trim(field);
  if (field.empty()) return {};
  const auto value = ParseDecimal(field);
  return {value.has_value(), value};
}

class NikonReader {
 public:
  explicit NikonReader(const ReadOptions& options) : reduction_(options, result_) {}

  ReadResult Run(std::string_view input) {
    RememberOnlyNamesLookedUp(input);
    // "SS,P,,1,0,0": no shorter record makes a point.
    ReservePointPerLine(result_, input, 10);
    LineCursor cursor(input);
    std::string_view line;
    long number = 0;
    while (cursor.Next(line, number)) {
      // A leading '*' marks a record the instrument superseded by a later one.
      if (line.empty() || line.front() == '*') continue;
      line_ = line;
      Record(line, number);
    }
    WarnDefaults();
    return std::move(result_);
  }

 private:
  // Stations (ST) find their own point and their backsight by name, and a shot to a
  // control point (CP) its control's; no other name is ever looked up.
  void RememberOnlyNamesLookedUp(std::string_view input) {
    Reduction::NameSet names;
    LineCursor cursor(input);
    std::string_view line;
    long number = 0;
    while (cursor.Next(line, number)) {
      if (line.empty() || line.front() == '*') continue;
      const auto fields = SplitFields<5>(line, ',');
      const std::string_view type = Trim(fields[0]);
      if (type == "ST" || type == "CP") names.emplace(Trim(fields[1]));
      if (type == "ST") names.emplace(Trim(fields[3]));
    }
    reduction_.RememberOnly(std::move(names));
  }

  void Record(std::string_view line, long number) {
    const auto fields = SplitFields<10>(line, ',');
    const std::string_view type = Trim(fields[0]);
    if (type == "CO") {
      Setting(line.substr(fields[0].size() + (fields.count > 1 ? 1 : 0)), number);
    } else if (type == "UP" || type == "MP" || type == "MC" || type == "CC" || type == "RE") {
      CoordinateRecord(fields, type, number);
    } else if (type == "ST") {
      Station(fields, number);
    } else if (type == "SS") {
      Shot(fields, number, /*hasId=*/false, /*hasCode=*/true, type);
    } else if (type == "F1" || type == "F2") {
      Shot(fields, number, /*hasId=*/false, /*hasCode=*/false, type);
    } else if (type == "CP" || type == "SO") {
      Shot(fields, number, /*hasId=*/true, /*hasCode=*/true, type);
    }
    // Other record types (notes, line work, GPS) hold no point.
  }

  void Setting(std::string_view text, long number) {
    text = Trim(text);
    const auto value = [&](std::string_view key) { return Trim(text.substr(key.size())); };
    if (StartsWithNoCase(text, "Dist Units:")) {
      const auto v = value("Dist Units:");
      if (StartsWithNoCase(v, "US")) {
        result_.unit = LinearUnit::UsFoot;
      } else if (StartsWithNoCase(v, "Fe") || StartsWithNoCase(v, "Fo") ||
                 StartsWithNoCase(v, "ft")) {
        result_.unit = LinearUnit::Foot;
      } else if (StartsWithNoCase(v, "Met")) {
        result_.unit = LinearUnit::Metre;
      } else {
        AddWarning(result_.warnings, WarningKind::UnknownUnit, number, v);
      }
    } else if (StartsWithNoCase(text, "Angle Units:")) {
      const auto v = value("Angle Units:");
      if (StartsWithNoCase(v, "DDD") || StartsWithNoCase(v, "DMS")) {
        settings_.angle = AngleUnit::DmsText;
      } else if (StartsWithNoCase(v, "Gon") || StartsWithNoCase(v, "Grad")) {
        settings_.angle = AngleUnit::Gon;
      } else if (StartsWithNoCase(v, "Deg")) {
        settings_.angle = AngleUnit::Degrees;
      } else if (StartsWithNoCase(v, "Mil")) {
        settings_.angle = AngleUnit::Mil;
      } else {
        AddWarning(result_.warnings, WarningKind::UnknownUnit, number, v);
        return;
      }
      settings_.angleDeclared = true;
    } else if (StartsWithNoCase(text, "Zero azimuth:")) {
      const auto v = value("Zero azimuth:");
      settings_.azimuthFromSouth = StartsWithNoCase(v, "South");
      if (!settings_.azimuthFromSouth && !StartsWithNoCase(v, "North"))
        AddWarning(result_.warnings, WarningKind::UnsupportedSetting, number, text);
    } else if (StartsWithNoCase(text, "Zero VA:") || StartsWithNoCase(text, "VA:")) {
      const auto v = value(StartsWithNoCase(text, "VA:") ? "VA:" : "Zero VA:");
      if (StartsWithNoCase(v, "Zenith")) {
        settings_.vertical = VerticalKind::Zenith;
      } else if (StartsWithNoCase(v, "Horiz")) {
        settings_.vertical = VerticalKind::Elevation;
      } else {
        settings_.vertical = VerticalKind::Zenith;
        AddWarning(result_.warnings, WarningKind::VerticalKindUnknown, number, v);
      }
      settings_.verticalDeclared = true;
    } else if (StartsWithNoCase(text, "Coord Order:")) {
      const auto v = value("Coord Order:");
      if (StartsWithNoCase(v, "NEZ") || StartsWithNoCase(v, "XYZ")) {
        settings_.eastFirst = false;
      } else if (StartsWithNoCase(v, "ENZ") || StartsWithNoCase(v, "YXZ")) {
        settings_.eastFirst = true;
      } else {
        AddWarning(result_.warnings, WarningKind::UnsupportedSetting, number, text);
        return;
      }
      settings_.orderDeclared = true;
    } else if (StartsWithNoCase(text, "TI")) {
      QuickStationHeights(text, number);
    }
  }

  // "TI  INPUT ... th 1.500 m ih 1.600 m": the instrument height for the shots that
  // follow. A new height without a new ST hints at a setup the file does not record.
  void QuickStationHeights(std::string_view text, long number) {
    std::string_view previous;
    while (!text.empty()) {
      const std::size_t start = text.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      text.remove_prefix(start);
      const std::size_t end = std::min(text.find(' '), text.size());
      const std::string_view token = text.substr(0, end);
      text.remove_prefix(end);
      if (previous == "ih") {
        if (const auto i = ParseDecimal(token)) {
          if (seenInstrumentHeight_ && !stationSinceHeight_ &&
              std::abs(*i - reduction_.InstrumentHeight()) > 1e-9)
            AddWarning(result_.warnings, WarningKind::NewSetupSuspected, number, {});
          reduction_.SetInstrumentHeight(*i);
          seenInstrumentHeight_ = true;
          stationSinceHeight_ = false;
        }
      }
      previous = token;
    }
  }

  // Two plan coordinates in the declared order and an optional height.
  bool ReadCoordinates(std::string_view c1, std::string_view c2, std::string_view h, Xyz& at) {
    const auto first = ParseDecimal(Trim(c1));
    const auto second = ParseDecimal(Trim(c2));
    const auto height = OptionalNumber(h);
    if (!first || !second || !height.ok) return false;
    if (!settings_.orderDeclared) settings_.usedOrderDefault = true;
    at.e = settings_.eastFirst ? *first : *second;
    at.n = settings_.eastFirst ? *second : *first;
    at.h = height.value;
    return true;
  }

  // UP, MP, MC, CC, RE: name, id, c1, c2, H, code.
  void CoordinateRecord(const Fields<10>& f, std::string_view type, long number) {
    Xyz at;
    if (!ReadCoordinates(f[3], f[4], f[5], at))
      return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, type);
    const std::string_view name = Trim(f[1]);
    reduction_.Remember(name, at);
    AddPoint(result_, name, Trim(Rest(f, 6)), at, number, PointKind::Coordinate);
  }

  // ST: station, id, backsight, id, i, backsight azimuth, backsight circle reading.
  void Station(const Fields<10>& f, long number) {
    const auto i = OptionalNumber(f[5]);
    std::optional<double> azimuth;
    std::optional<double> reading;
    if (!i.ok || !OptionalAngle(f[6], azimuth, number) || !OptionalAngle(f[7], reading, number))
      return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, "ST");
    if (azimuth && settings_.azimuthFromSouth) azimuth = NormaliseAngle(*azimuth + kPi);

    const std::string_view name = Trim(f[1]);
    const std::optional<Xyz> at = reduction_.Find(name);
    reduction_.SetStation(name, at, i.value.value_or(0), number);
    const std::string_view backsight = Trim(f[3]);
    reduction_.OrientFromBacksight(backsight.empty() ? std::nullopt
                                                     : reduction_.FindBacksight(backsight),
                                   azimuth, reading.value_or(0), number);
    AddPoint(result_, name, {}, reduction_.StationAt(), number, PointKind::Station);

    backsightName_.assign(backsight);
    backsightF1Pending_ = backsightF2Pending_ = true;
    seenInstrumentHeight_ = i.value.has_value();
    stationSinceHeight_ = true;
  }

  // SS: name, t, s, Hz, V, time, code; F1/F2: the same without code; CP/SO: an id after
  // the name. Some instruments leave the time out: a field after V without ':' is the code.
  void Shot(const Fields<10>& f, long number, bool hasId, bool hasCode, std::string_view type) {
    const std::size_t base = hasId ? 3 : 2;  // index of t
    const std::string_view name = Trim(f[1]);
    std::string_view code;
    if (hasCode) {
      const std::size_t afterV = base + 4;
      const bool timeThere = f[afterV].find(':') != std::string_view::npos ||
                             (f[afterV].empty() && f.count > afterV + 1);
      code = Trim(Rest(f, timeThere ? afterV + 1 : afterV));
    }

    // The backsight measured right after the setup may be taken before the circle was
    // set: it makes no point and never orients.
    const bool toBacksight = name.empty() || name == backsightName_;
    if (type == "F1" || type == "F2") {
      bool& pending = type == "F1" ? backsightF1Pending_ : backsightF2Pending_;
      const bool skip = pending && toBacksight;
      pending = false;
      if (skip) return;
    } else {
      backsightF1Pending_ = backsightF2Pending_ = false;
    }

    Observation shot;
    const auto t = OptionalNumber(f[base]);
    const auto s = OptionalNumber(f[base + 1]);
    std::optional<double> hz;
    std::optional<double> v;
    if (!t.ok || !s.ok)
      return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, type);
    if (!OptionalAngle(f[base + 2], hz, number) || !OptionalAngle(f[base + 3], v, number)) return;
    if (!s.value || *s.value == 0) return;  // angles only: no point
    if (!hz) return AddWarning(result_.warnings, WarningKind::DamagedRecord, number, type);

    if (!settings_.angleDeclared) settings_.usedAngleDefault = true;
    if (!settings_.verticalDeclared) settings_.usedVerticalDefault = true;
    shot.hz = *hz;
    shot.vertical = v;
    shot.verticalKind = settings_.vertical;
    shot.slope = s.value;
    shot.targetHeight = t.value.value_or(0);

    const auto reduced = reduction_.Reduce(shot, number);
    if (!reduced) return;
    if (type == "CP") {
      // A shot to a control point: compare with the control's coordinates where known,
      // and keep the control's own record as the one later stations find.
      if (const auto control = reduction_.Find(name))
        reduction_.CheckAgainstInstrument(shot, *control, number);
    } else {
      reduction_.RememberShot(name, reduced->at);
    }
    AddPoint(result_, name, code, reduced->at, number, PointKind::Observation);
  }

  // A code is free text and may hold a comma: field i and all that follows it.
  std::string_view Rest(const Fields<10>& f, std::size_t i) const {
    if (i >= f.count) return {};
    const std::size_t offset = static_cast<std::size_t>(f.at[i].data() - line_.data());
    return line_.substr(offset);
  }

  // An angle field in the declared unit; false (with a warning) when it is not one.
  bool OptionalAngle(std::string_view field, std::optional<double>& angle, long number) {
    field = Trim(field);
    if (field.empty()) return true;
    angle = AngleOrWarn(field, settings_.angle, number, result_.warnings);
    return angle.has_value();
  }

  void WarnDefaults() {
    std::string assumed;
    const auto add = [&](bool used, const char* what) {
      if (!used) return;
      if (!assumed.empty()) assumed += ", ";
      assumed += what;
    };
    add(settings_.usedAngleDefault, "angles DDDMMSS");
    add(settings_.usedVerticalDefault, "zenith angles");
    add(settings_.usedOrderDefault, "coordinate order NEZ");
    if (!assumed.empty()) result_.warnings.push_back({WarningKind::DefaultSettings, 0, assumed});
  }

  ReadResult result_;
  Reduction reduction_;
  std::string_view line_;
  Settings settings_;
  std::string backsightName_;
  bool backsightF1Pending_ = false;
  bool backsightF2Pending_ = false;
  bool seenInstrumentHeight_ = false;
  bool stationSinceHeight_ = false;
};

bool IsNikonRecord(std::string_view type) {
  for (std::string_view known : {"UP", "MP", "MC", "CC", "RE", "ST", "SS", "F1", "F2", "CP", "SO"})
    if (type == known) return true;
  return false;
}

}  // namespace

ReadResult ReadNikon(std::string_view input, const ReadOptions& options) {
  return NikonReader(options).Run(input);
}

// `CO,` settings lines beside Nikon record types. RW5 shares some record names (SS, BK)
// but its fields start with two-letter codes (`OP`, `FP`), which Nikon's never do.
int DetectNikon(std::string_view input) {
  LineCursor cursor(input.substr(0, 8192));
  std::string_view line;
  long number = 0;
  int settings = 0;
  int records = 0;
  int foreign = 0;
  int lines = 0;
  while (cursor.Next(line, number) && number <= 200) {
    if (Trim(line).empty()) continue;
    ++lines;
    const auto f = SplitFields<3>(line, ',');
    if (f.count < 2) continue;
    if (f[0] == "CO") {
      ++settings;
    } else if (IsNikonRecord(f[0])) {
      const std::string_view second = f[1];
      if (second.starts_with("OP") || second.starts_with("PN") || second.starts_with("FP"))
        ++foreign;
      else ++records;
    }
  }
  if (records == 0 || foreign > records) return 0;
  if (settings > 0) return 90;
  // Without settings lines the records alone must carry the file.
  return (settings + records) * 2 >= lines ? 60 : 30;
}

}  // namespace survey
