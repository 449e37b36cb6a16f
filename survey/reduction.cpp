#include "survey/reduction.h"

#include <cmath>

#include "survey/angle.h"
#include "survey/number.h"

namespace survey {
namespace {

// Differences are compared in the data's own unit; 5 mm when that unit is the metre.
constexpr double kTolerance = 0.005;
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

Reduction::Reduction(const ReadOptions& options, Warnings& warnings)
    : options_(options), warnings_(warnings) {}

void Reduction::SetStation(std::string_view name, std::optional<Xyz> at, double instrumentHeight,
                           long line) {
  hasStation_ = true;
  stationName_.assign(name);
  instrumentHeight_ = instrumentHeight;
  omega_ = 0;
  oriented_ = false;
  notOrientedWarned_ = false;
  if (at) {
    station_ = *at;
    stationKnown_ = true;
  } else {
    station_ = options_.origin;
    stationKnown_ = false;
    warnings_.push_back({WarningKind::StationUnknown, line, stationName_});
  }
}

void Reduction::SetOriented() {
  omega_ = 0;
  oriented_ = true;
}

void Reduction::OrientFromBacksight(std::optional<Xyz> backsight,
                                    std::optional<double> recordedAzimuth, double backsightReading,
                                    long line) {
  oriented_ = true;
  std::optional<double> azimuth;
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
    zenith = kFullCircle - *zenith;
    hz += kPi;
  }

  double d = 0;
  std::optional<double> dz;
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
  const double alpha = NormaliseAngle(hz + omega_);
  Reduced out;
  out.horizontalDistance = d;
  out.at.e = from.e + d * std::sin(alpha);
  out.at.n = from.n + d * std::cos(alpha);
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
  if (!hasStation_ || !stationKnown_) return;
  if (const auto recomputed = Reduce(shot, line))
    CheckAgainstInstrument(*recomputed, instrument, line);
}

void Reduction::CheckAgainstInstrument(const Reduced& recomputed, const Xyz& instrument,
                                       long line) {
  if (!hasStation_ || !stationKnown_) return;
  const double horizontal = std::hypot(recomputed.at.e - instrument.e,
                                       recomputed.at.n - instrument.n);
  double height = 0;
  if (recomputed.at.h && instrument.h) height = *recomputed.at.h - *instrument.h;
  if (horizontal > kTolerance + kSlack || std::fabs(height) > kTolerance + kSlack) {
    warnings_.push_back({WarningKind::InstrumentMismatch, line, {}, horizontal, height});
  }
}

void Reduction::CheckHorizontalDistance(const Observation& shot, long line) {
  const auto zenith = ZenithOf(shot);
  if (!shot.slope || !shot.horizontal || !zenith) return;
  const double off = std::fabs(*shot.slope * std::sin(*zenith)) - *shot.horizontal;
  if (std::fabs(off) > kTolerance + kSlack) {
    warnings_.push_back({WarningKind::HorizontalDistanceOff, line, {}, off});
  }
}

void Reduction::Remember(std::string_view name, const Xyz& at) {
  known_.insert_or_assign(std::string(name), at);
}

std::optional<Xyz> Reduction::Find(std::string_view name) const {
  const auto it = known_.find(std::string(name));
  if (it == known_.end()) return std::nullopt;
  return it->second;
}

}  // namespace survey
