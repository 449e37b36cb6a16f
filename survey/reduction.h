#pragma once
// From a shot to a point: the station, its orientation and the polar computation, and
// the checks against the instrument's own numbers. Every reader that reduces
// observations drives one Reduction from start to end of its input; the reader maps the
// file's fields to E, N, H and its angles to radians before they reach this class.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "survey/point.h"
#include "survey/warning.h"

namespace survey {

struct Xyz {
  double e = 0;
  double n = 0;
  std::optional<double> h{};
};

struct ReadOptions {
  Xyz origin{0, 0, 0};  // where a station with unknown coordinates sits
};

enum class VerticalKind { Zenith, Elevation };

struct Observation {
  double hz = 0;  // circle reading in radians (an azimuth where the circle is oriented)
  std::optional<double> vertical{};  // radians, of verticalKind
  VerticalKind verticalKind = VerticalKind::Zenith;
  std::optional<double> slope{};             // slope distance s
  std::optional<double> horizontal{};        // recorded horizontal distance h
  std::optional<double> heightDiff{};        // recorded height difference Δh
  double targetHeight = 0;                   // t; missing is 0
  std::optional<double> instrumentHeight{};  // i of this shot where the record has one
};

// Where a shot lands, or nothing for an angle-only shot (no distance, or distance 0).
struct Reduced {
  Xyz at;
  double horizontalDistance = 0;
};

class Reduction {
 public:
  Reduction(const ReadOptions& options, Warnings& warnings);

  // A new setup. Without coordinates it sits at the origin, with one StationUnknown
  // warning on `line`; with E, N but no H its shots have no H. Orientation resets to
  // unoriented until one of the Orient calls (or SetOrientation); the first shot reduced
  // from a station that none of them has oriented warns StationNotOriented, once.
  void SetStation(std::string_view name, std::optional<Xyz> at, double instrumentHeight, long line);
  bool HasStation() const { return hasStation_; }
  bool StationKnown() const { return stationKnown_; }
  const Xyz& StationAt() const { return station_; }
  double InstrumentHeight() const { return instrumentHeight_; }
  void SetInstrumentHeight(double i) { instrumentHeight_ = i; }

  // Circle readings are azimuths already (GSI, ARE, M5 after Om): ω = 0, no warning.
  void SetOriented();
  // ω = α_bs − r_bs, α_bs from the two points' coordinates where both are known and
  // distinct, else the recorded azimuth, else ω = 0 and one StationNotOriented warning.
  // Angles in radians.
  void OrientFromBacksight(std::optional<Xyz> backsight, std::optional<double> recordedAzimuth,
                           double backsightReading, long line);
  void SetOrientation(double omega) {
    omega_ = omega;
    oriented_ = true;
  }
  double Orientation() const { return omega_; }

  // The polar computation from the current station. Face 2 (zenith beyond 180°) is
  // normalised first. A shot before any station is reduced from the origin with one
  // NoStation warning. Nothing for a shot without distance or with distance 0, or one
  // whose vertical angle is needed and missing.
  std::optional<Reduced> Reduce(const Observation& shot, long line);

  // The instrument's own coordinates for this shot: recompute and warn on `line` when
  // the horizontal or the height difference exceeds 5 mm (in the data's unit, taken as
  // metres; 0.005 of whatever the unit is). Skipped when the station is unknown.
  void CheckAgainstInstrument(const Observation& shot, const Xyz& instrument, long line);
  // The same for a shot the reader has just reduced, which saves reducing it twice.
  void CheckAgainstInstrument(const Reduced& recomputed, const Xyz& instrument, long line);
  // A recorded horizontal distance beside the slope distance: warn when |s·sin ζ| is
  // more than 5 mm from it.
  void CheckHorizontalDistance(const Observation& shot, long line);

  // Points by name, for stations and backsights given by name only. The latest wins.
  void Remember(std::string_view name, const Xyz& at);
  std::optional<Xyz> Find(std::string_view name) const;

  Warnings& warnings() { return warnings_; }

 private:
  ReadOptions options_;
  Warnings& warnings_;
  bool hasStation_ = false;
  bool stationKnown_ = false;
  bool noStationWarned_ = false;
  bool oriented_ = false;
  bool notOrientedWarned_ = false;
  std::string stationName_;
  Xyz station_;
  double instrumentHeight_ = 0;
  double omega_ = 0;
  std::unordered_map<std::string, Xyz> known_;
};

}  // namespace survey
