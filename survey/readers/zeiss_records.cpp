/*
 * Turns split Zeiss records into points, keeping the settings from text records between calls. A
 * measurement record is held in pending_ rather than reduced at once, because the next record may
 * carry the instrument's own coordinates under the same name. Add consumes such a pair; Flush
 * reduces a pending shot on its own when any other record arrives, or when Finish is called. The
 * reduction writes its warnings into result_ and reads the unit that Add sets from the first
 * distance. Finish moves the result out, so it comes last.
 */
#include "survey/readers/zeiss_records.h"

#include <algorithm>
#include <cmath>

#include "survey/angle.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/fields.h"

namespace survey {

// The clamp keeps substr from throwing on a block shorter than two characters, which then gives an
// empty rest.
ZeissValue ZeissValueBlock(std::string_view block) {
  ZeissValue v;
  v.type = Trim(block.substr(0, 2));
  std::string_view rest = block.substr(std::min<std::size_t>(2, block.size()));
  v.value = NextToken(rest);
  v.unit = Trim(rest);
  return v;
}

// result_ is declared before reduction_, so it already exists when the reduction binds to its
// warnings and unit.
ZeissRecords::ZeissRecords(const ReadOptions& options) : reduction_(options, result_) {}

void ZeissRecords::Add(const ZeissRecord& r) {
  // Text values only change state for later records. A value that does not parse is skipped
  // without a warning, so even Om must carry a number to count.
  if (r.text) {
    for (std::size_t i = 0; i < r.count; ++i) {
      const ZeissValue& v = r.values[i];
      const auto value = ParseDecimal(v.value);
      if (!value) continue;
      if (v.type == "th") targetHeight_ = *value;
      if (v.type == "ih") reduction_.SetInstrumentHeight(*value);
      // Directions after an orientation are azimuths already.
      if (v.type == "Om") reduction_.SetOriented();
      // The 1e-12 margin keeps a recorded 1.000 from warning.
      if (v.type == "m" && std::abs(*value - 1) > 1e-12)
        result_.warnings.push_back({WarningKind::ScaleFactor, r.line, {}, *value});
    }
    return;
  }

  std::optional<double> x, y, z, hz, vertical, sd, hd, dh, th;
  VerticalKind kind = VerticalKind::Zenith;
  bool measured = false;
  bool verticalUnknown = false;
  // A value that fails to parse, or an angle in an unknown unit, drops the whole record. Any
  // pending shot stays pending for the next record.
  for (std::size_t i = 0; i < r.count; ++i) {
    const ZeissValue& v = r.values[i];
    const auto number = [&] {
      const auto n = ParseDecimal(v.value);
      if (!n) AddWarning(result_.warnings, WarningKind::DamagedRecord, r.line, v.type);
      return n;
    };
    if (v.type == "X") {
      if (!(x = number())) return;
    } else if (v.type == "Y") {
      if (!(y = number())) return;
    } else if (v.type == "Z") {
      if (!(z = number())) return;
    } else if (v.type == "SD" || v.type == "HD" || v.type == "h") {
      auto& target = v.type == "SD" ? sd : v.type == "HD" ? hd : dh;
      if (!(target = number())) return;
      measured = true;
      // Only the first distance with a unit sets it, so the 5 mm checks follow that unit for the
      // rest of the input.
      if (v.unit == "m" && result_.unit == LinearUnit::Unknown) result_.unit = LinearUnit::Metre;
      if (v.unit == "ft" && result_.unit == LinearUnit::Unknown) result_.unit = LinearUnit::Foot;
    } else if (v.type == "Hz") {
      if (!(hz = Angle(v, r.line))) return;
      measured = true;
    } else if (v.type == "V1" || v.type == "V3") {
      if (!(vertical = Angle(v, r.line))) return;
      kind = v.type == "V1" ? VerticalKind::Zenith : VerticalKind::Elevation;
    } else if (v.type == "V2" || v.type == "V4") {
      // V2 and V4 are not parsed. The shot is kept, but it is marked not reducible further down.
      verticalUnknown = true;
    } else if (v.type == "th") {
      if (!(th = number())) return;
    }
  }

  // Without Hz, or with an unknown vertical kind, the shot is kept only to take the coordinates of
  // a following record. A th in the record overrides the text-record default.
  if (measured) {
    Flush();
    Pending p;
    p.name.assign(r.name);
    p.code.assign(r.code);
    p.line = r.line;
    p.shot.hz = hz.value_or(0);
    p.shot.vertical = vertical;
    p.shot.verticalKind = kind;
    p.shot.slope = sd;
    p.shot.horizontal = hd;
    p.shot.heightDiff = dh;
    p.shot.targetHeight = th.value_or(targetHeight_);
    p.reducible = hz.has_value() && !verticalUnknown;
    if (verticalUnknown)
      AddWarning(result_.warnings, WarningKind::VerticalKindUnknown, r.line, "V2/V4");
    pending_ = std::move(p);
    return;
  }
  if (!x || !y) {
    Flush();
    // A height alone is no point: the plan position is never borrowed from another.
    if (z) AddWarning(result_.warnings, WarningKind::UnsupportedRecord, r.line, "Z");
    return;
  }

  // X is North and Y is East, so Y comes first in Xyz.
  const Xyz at{*y, *x, z};
  // The point takes the instrument's coordinates. The shot is reduced only for the comparison, and
  // only when it is reducible.
  if (pending_ && pending_->name == r.name) {
    if (pending_->reducible) reduction_.CheckAgainstInstrument(pending_->shot, at, pending_->line);
    reduction_.RememberShot(r.name, at);
    AddPoint(result_, pending_->name, pending_->code, at, pending_->line, PointKind::Observation);
    pending_.reset();
    return;
  }
  Flush();
  reduction_.Remember(r.name, at);
  // A station record sets up with the instrument height last read from a text record.
  if (r.station) {
    reduction_.SetStation(r.name, at, reduction_.InstrumentHeight(), r.line);
    AddPoint(result_, r.name, r.code, at, r.line, PointKind::Station);
  } else {
    AddPoint(result_, r.name, r.code, at, r.line, PointKind::Coordinate);
  }
}

ReadResult ZeissRecords::Finish() {
  Flush();
  return std::move(result_);
}

// A measurement without the instrument's coordinates after it is reduced on its own.
void ZeissRecords::Flush() {
  if (!pending_) return;
  Pending p = std::move(*pending_);
  pending_.reset();
  if (!p.reducible) return;
  const auto reduced = reduction_.Reduce(p.shot, p.line);
  if (!reduced) return;
  reduction_.RememberShot(p.name, reduced->at);
  AddPoint(result_, p.name, p.code, reduced->at, p.line, PointKind::Observation);
}

// An empty unit means gon and is warned once per reader; gon and grd are read alike. Any other
// word gives no angle, which drops the record in Add.
std::optional<double> ZeissRecords::Angle(const ZeissValue& v, long line) {
  AngleUnit unit = AngleUnit::Gon;
  if (v.unit == "DMS") {
    unit = AngleUnit::DmsText;
  } else if (v.unit == "deg") {
    unit = AngleUnit::Degrees;
  } else if (v.unit == "mil") {
    unit = AngleUnit::Mil;
  } else if (v.unit.empty() && !angleDefaultWarned_) {
    AddWarning(result_.warnings, WarningKind::DefaultSettings, line, "gon");
    angleDefaultWarned_ = true;
  } else if (!v.unit.empty() && v.unit != "gon" && v.unit != "grd") {
    AddWarning(result_.warnings, WarningKind::UnknownUnit, line, v.unit);
    return std::nullopt;
  }
  return AngleOrWarn(v.value, unit, line, result_.warnings);
}

}  // namespace survey
