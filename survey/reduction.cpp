/*
 * Computes points from polar shots at the current station, and keeps named points so that later
 * stations and backsights can find coordinates. SetStation or ResumeStation resets the
 * orientation, which one of the orient calls then sets. Reduce uses the station and ω together,
 * and falls back to the configured origin when there is no station. Every remembered point is
 * tagged with its source. FindBacksight uses these tags to refuse shots from the station being
 * oriented, or from one at the origin. NoStation and StationNotOriented each have a flag that
 * keeps them to one warning.
 */
#include "survey/reduction.h"

#include <cmath>

#include "survey/angle.h"
#include "survey/format.h"
#include "survey/number.h"

namespace survey {
namespace {

// 5 mm, whatever unit the data are in.
constexpr double kToleranceMetres = 0.005;
// Rounding in the last digit of a recorded value must not turn 5.0 mm into a warning.
constexpr double kSlack = 1e-6;

// The vertical angle as a zenith angle in [0, 2π): an elevation v is 90° − v.
std::optional<double> ZenithOf(const Observation& shot) {
  if (!shot.vertical) return std::nullopt;
  const double zenith = shot.verticalKind == VerticalKind::Zenith ? *shot.vertical
                                                                  : kPi / 2 - *shot.vertical;
  return NormaliseAngle(zenith);
}

}  // namespace

// Keeping a pointer lets the tolerance follow a unit that the reader sets after construction.
Reduction::Reduction(const ReadOptions& options, ReadResult& result)
    : options_(options), warnings_(result.warnings), unit_(&result.unit) {}

// unit_ stays null, and Tolerance treats that as metres.
Reduction::Reduction(const ReadOptions& options, Warnings& warnings)
    : options_(options), warnings_(warnings) {}

// A foot is 0.3048 m and a US survey foot is 1200/3937 m, so 5 mm is about 0.0164 in either unit.
double Reduction::Tolerance() const {
  switch (unit_ ? *unit_ : LinearUnit::Unknown) {
    case LinearUnit::Foot:
      return kToleranceMetres / 0.3048;
    case LinearUnit::UsFoot:
      return kToleranceMetres * 3937 / 1200;
    case LinearUnit::Metre:
    case LinearUnit::Unknown:
      break;
  }
  return kToleranceMetres;
}

// The warning uses the stored name, so PlaceStation must run first.
void Reduction::SetStation(std::string_view name, std::optional<Xyz> at, double instrumentHeight,
                           long line) {
  PlaceStation(name, at, instrumentHeight);
  if (!at) warnings_.push_back({WarningKind::StationUnknown, line, stationName_});
}

void Reduction::ResumeStation(std::string_view name, std::optional<Xyz> at,
                              double instrumentHeight) {
  PlaceStation(name, at, instrumentHeight);
}

void Reduction::PlaceStation(std::string_view name, std::optional<Xyz> at,
                             double instrumentHeight) {
  // Each setup starts unoriented with its warning flag cleared, so the first unoriented shot from
  // it warns again.
  hasStation_ = true;
  stationName_.assign(name);
  instrumentHeight_ = instrumentHeight;
  omega_ = 0;
  oriented_ = false;
  notOrientedWarned_ = false;
  stationKnown_ = at.has_value();
  station_ = at ? *at : options_.origin;
  // Identified by name: a station set up twice is still the one its shots came from.
  stationId_ = kPlaceholder;
  // try_emplace gives a new name the next id (0, 1, 2 by first appearance) and a repeated name its
  // old one. A station without coordinates keeps kPlaceholder, so its shots never orient another
  // station.
  if (stationKnown_) {
    const auto [it, added] = stationIds_.try_emplace(stationName_,
                                                     static_cast<int>(stationIds_.size()));
    stationId_ = it->second;
  }
}

void Reduction::SetOriented() {
  omega_ = 0;
  oriented_ = true;
}

void Reduction::OrientFromBacksight(std::optional<Xyz> backsight,
                                    std::optional<double> recordedAzimuth, double backsightReading,
                                    long line) {
  // This is set before the checks, so even a failed orientation counts as done and Reduce does not
  // warn a second time.
  oriented_ = true;
  std::optional<double> azimuth;
  // Example: a station at (0, 0) and a backsight at E 100, N 100 give atan2(100, 100) = π/4. A
  // backsight reading of 0.1 then gives ω = π/4 − 0.1.
  if (stationKnown_ && backsight) {
    const double de = backsight->e - station_.e;
    const double dn = backsight->n - station_.n;
    // East difference first: atan2(ΔE, ΔN) is the azimuth from grid north.
    if (de != 0 || dn != 0) azimuth = NormaliseAngle(std::atan2(de, dn));
  }
  if (!azimuth) azimuth = recordedAzimuth;
  if (!azimuth) {
    omega_ = 0;
    notOrientedWarned_ = true;
    warnings_.push_back({WarningKind::StationNotOriented, line, stationName_});
    return;
  }
  omega_ = NormaliseAngle(*azimuth - backsightReading);
}

std::optional<Reduced> Reduction::Reduce(const Observation& shot, long line) {
  // The origin stands in both for an unknown station (PlaceStation put it there) and for a missing
  // one. Only the missing one warns here, once per Reduction.
  Xyz from = station_;
  if (!hasStation_) {
    from = options_.origin;
    if (!noStationWarned_) {
      noStationWarned_ = true;
      warnings_.push_back({WarningKind::NoStation, line, {}});
    }
  } else if (!oriented_ && !notOrientedWarned_) {
    notOrientedWarned_ = true;
    warnings_.push_back({WarningKind::StationNotOriented, line, stationName_});
  }

  double hz = shot.hz;
  std::optional<double> zenith = ZenithOf(shot);
  // Face 2 first: a recorded horizontal distance is positive and would otherwise land
  // on the wrong side of the station.
  if (zenith && *zenith > kPi) {
    // Example: ζ = 1.2π becomes 0.8π, and the circle reading turns by π.
    zenith = kFullCircle - *zenith;
    hz += kPi;
  }

  double d = 0;
  std::optional<double> dz;
  // A slope distance is used before a horizontal one. Without a zenith, Pythagoras applies: s = 5
  // and Δh = 3 give d = 4. A Δh larger than s, or no Δh at all, gives no point.
  if (shot.slope && *shot.slope != 0) {
    const double s = *shot.slope;
    if (zenith) {
      d = s * std::sin(*zenith);
      dz = s * std::cos(*zenith);
    } else if (shot.heightDiff) {
      const double squared = s * s - *shot.heightDiff * *shot.heightDiff;
      if (squared < 0) return std::nullopt;
      d = std::sqrt(squared);
      dz = *shot.heightDiff;
    } else {
      return std::nullopt;
    }
  } else if (shot.horizontal && *shot.horizontal != 0) {
    d = *shot.horizontal;
    if (zenith) {
      const double sine = std::sin(*zenith);
      if (std::fabs(sine) < 1e-12) return std::nullopt;
      dz = d * std::cos(*zenith) / sine;
    } else if (shot.heightDiff) {
      dz = *shot.heightDiff;
    }
  } else {
    return std::nullopt;
  }
  // ω turns the circle reading into an azimuth from grid north, so E takes the sine and N the
  // cosine.
  const double alpha = NormaliseAngle(hz + omega_);
  Reduced out;
  out.horizontalDistance = d;
  out.at.e = from.e + d * std::sin(alpha);
  out.at.n = from.n + d * std::cos(alpha);
  // Height needs both the station's H and dz. The shot's own instrument height is used before the
  // station's.
  if (from.h && dz) {
    const double i = shot.instrumentHeight.value_or(instrumentHeight_);
    out.at.h = *from.h + i + *dz - shot.targetHeight;
  }
  // An overflow (or a sum of values each just below the limit) is no point: a writer
  // would put "nan" or invented digits where the reader refuses them.
  if (!PlausibleLength(out.at.e) || !PlausibleLength(out.at.n) ||
      (out.at.h && !PlausibleLength(*out.at.h)) || (dz && !std::isfinite(*dz))) {
    warnings_.push_back({WarningKind::ReductionOutOfRange, line, {}});
    return std::nullopt;
  }
  return out;
}

void Reduction::CheckAgainstInstrument(const Observation& shot, const Xyz& instrument, long line) {
  // Only a station with coordinates of its own is compared. A shot that Reduce cannot place is not
  // compared.
  if (!hasStation_ || !stationKnown_) return;
  if (const auto recomputed = Reduce(shot, line))
    CheckAgainstInstrument(*recomputed, instrument, line);
}

void Reduction::CheckAgainstInstrument(const Reduced& recomputed, const Xyz& instrument,
                                       long line) {
  if (!hasStation_ || !stationKnown_) return;
  const double horizontal = std::hypot(recomputed.at.e - instrument.e,
                                       recomputed.at.n - instrument.n);
  // Height counts only when both sides have one; otherwise the plan difference alone decides.
  double height = 0;
  if (recomputed.at.h && instrument.h) height = *recomputed.at.h - *instrument.h;
  if (horizontal > Tolerance() + kSlack || std::fabs(height) > Tolerance() + kSlack) {
    warnings_.push_back({WarningKind::InstrumentMismatch, line, {}, horizontal, height});
  }
}

void Reduction::CheckHorizontalDistance(const Observation& shot, long line) {
  const auto zenith = ZenithOf(shot);
  if (!shot.slope || !shot.horizontal || !zenith) return;
  // The absolute value makes a face-2 zenith, whose sine is negative, compare the same as face 1.
  const double off = std::fabs(*shot.slope * std::sin(*zenith)) - *shot.horizontal;
  if (std::fabs(off) > Tolerance() + kSlack) {
    warnings_.push_back({WarningKind::HorizontalDistanceOff, line, {}, off});
  }
}

void Reduction::Remember(std::string_view name, const Xyz& at) {
  // With a filter set, a name that will never be looked up is not stored.
  if (Ignored(name)) return;
  const std::string key(name);
  points_.insert_or_assign(key, Tagged{at, kKnown});
  // The stored entry is now the known one, so an older overtaken copy is no longer needed.
  overtakenKnown_.erase(key);
}

void Reduction::RememberShot(std::string_view name, const Xyz& at) {
  if (Ignored(name)) return;
  // Shots from no station, or from an unknown one, are tagged kPlaceholder.
  const int from = hasStation_ ? stationId_ : kPlaceholder;
  const auto [it, added] = points_.try_emplace(std::string(name), Tagged{at, from});
  if (added) return;
  Tagged& latest = it->second;
  // An overtaken entry is kept only while FindBacksight can still use it: known coordinates
  // always, and a shot only when it came from another real station. A repeat from the same
  // station, or a placeholder shot, is simply replaced.
  if (latest.from == kKnown) {
    overtakenKnown_.insert_or_assign(it->first, latest.at);
  } else if (latest.from != from && latest.from != kPlaceholder) {
    earlierShots_.insert_or_assign(it->first, latest);
  }
  latest = Tagged{at, from};
}

std::optional<Xyz> Reduction::Find(std::string_view name) const {
  const auto it = points_.find(std::string(name));
  if (it == points_.end()) return std::nullopt;
  return it->second.at;
}

std::optional<Xyz> Reduction::FindBacksight(std::string_view name) const {
  const auto it = points_.find(std::string(name));
  if (it == points_.end()) return std::nullopt;
  // The order is: the latest known point, then an overtaken known point, then the latest shot if
  // usable, then an earlier shot from another station. Example: a known P later shot from station
  // 1 still gives the known coordinates.
  const Tagged& latest = it->second;
  if (latest.from == kKnown) return latest.at;
  if (const auto known = overtakenKnown_.find(it->first); known != overtakenKnown_.end())
    return known->second;
  const auto usable = [&](const Tagged& shot) {
    return shot.from != kPlaceholder && shot.from != stationId_;
  };
  if (usable(latest)) return latest.at;
  // The latest shot came from this station: an earlier one from another may serve.
  if (const auto earlier = earlierShots_.find(it->first);
      earlier != earlierShots_.end() && usable(earlier->second))
    return earlier->second.at;
  return std::nullopt;
}

}  // namespace survey
