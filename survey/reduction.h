#pragma once
// From a shot to a point: the station, its orientation and the polar computation, and
// the checks against the instrument's own numbers. Every reader that reduces
// observations drives one Reduction from start to end of its input; the reader maps the
// file's fields to E, N, H and its angles to radians before they reach this class.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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

struct ReadResult;

class Reduction {
 public:
  // The checks' 5 mm follow `result.unit` as the reader learns it from the data.
  Reduction(const ReadOptions& options, ReadResult& result);
  // Without a result to follow, the data count as metres.
  Reduction(const ReadOptions& options, Warnings& warnings);

  // A new setup. Without coordinates it sits at the origin, with one StationUnknown
  // warning on `line`; with E, N but no H its shots have no H. Orientation resets to
  // unoriented until one of the Orient calls (or SetOrientation); the first shot reduced
  // from a station that none of them has oriented warns StationNotOriented, once.
  void SetStation(std::string_view name, std::optional<Xyz> at, double instrumentHeight, long line);
  // Back to a setup SetStation has announced already (shots linked to their setup by an
  // id, wherever it stands): the same, without a second StationUnknown warning.
  void ResumeStation(std::string_view name, std::optional<Xyz> at, double instrumentHeight);
  bool HasStation() const { return hasStation_; }
  bool StationKnown() const { return stationKnown_; }
  const Xyz& StationAt() const { return station_; }
  double InstrumentHeight() const { return instrumentHeight_; }
  void SetInstrumentHeight(double i) { instrumentHeight_ = i; }

  // Circle readings are azimuths already (GSI, ARE, M5 after Om): ω = 0, no warning.
  void SetOriented();
  // ω = α_bs − r_bs, α_bs from the two points' coordinates where both are known and
  // distinct (`backsight` as FindBacksight gives it, or the record's own coordinates),
  // else the recorded azimuth, else ω = 0 and one StationNotOriented warning. A station
  // at the origin is never oriented from coordinates. Angles in radians.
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
  // the horizontal or the height difference exceeds 5 mm, in whatever unit the data
  // declare (metres where they declare none). Skipped when the station is unknown.
  void CheckAgainstInstrument(const Observation& shot, const Xyz& instrument, long line);
  // The same for a shot the reader has just reduced, which saves reducing it twice.
  void CheckAgainstInstrument(const Reduced& recomputed, const Xyz& instrument, long line);
  // A recorded horizontal distance beside the slope distance: warn when |s·sin ζ| is
  // more than 5 mm from it.
  void CheckHorizontalDistance(const Observation& shot, long line);

  // Points by name, for stations and backsights given by name only. Remember takes a
  // coordinate record or a station set up with coordinates; RememberShot a point
  // computed from the current station (reduced, or the instrument's own result).
  void Remember(std::string_view name, const Xyz& at);
  void RememberShot(std::string_view name, const Xyz& at);
  // The names the input will ever look up (its stations and backsights given by name),
  // where a reader knows them from a first pass: points of other names are then not
  // remembered at all, and a long file keeps a few names instead of every shot's.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;
  void RememberOnly(NameSet names) {
    lookedUp_ = std::move(names);
    filtered_ = true;
  }
  // The latest point of that name, of either kind: where a station without coordinates
  // of its own stands.
  std::optional<Xyz> Find(std::string_view name) const;
  // The backsight's known coordinates, for orienting the current station: its latest
  // coordinate record or station, else the latest point computed from another station
  // with coordinates. Never a shot from the station being oriented (its own readings of
  // the backsight would orient it on itself), nor one from a station at the origin.
  std::optional<Xyz> FindBacksight(std::string_view name) const;

  Warnings& warnings() { return warnings_; }

 private:
  // Each point is tagged with where it came from: kKnown for a coordinate record or a
  // station, a station's id for a shot from it, kPlaceholder for a shot from a station at
  // the origin (or from none), which never orients anything.
  static constexpr int kKnown = -2;
  static constexpr int kPlaceholder = -1;
  struct Tagged {
    Xyz at;
    int from = kKnown;
  };

  void PlaceStation(std::string_view name, std::optional<Xyz> at, double instrumentHeight);
  double Tolerance() const;

  ReadOptions options_;
  Warnings& warnings_;
  const LinearUnit* unit_ = nullptr;
  bool hasStation_ = false;
  bool stationKnown_ = false;
  bool noStationWarned_ = false;
  bool oriented_ = false;
  bool notOrientedWarned_ = false;
  std::string stationName_;
  Xyz station_;
  double instrumentHeight_ = 0;
  double omega_ = 0;
  int stationId_ = kPlaceholder;
  // The latest point of each name. Most names are remembered once; the two side tables
  // keep what a later shot of the name overtook: its known coordinates, and its latest
  // shot from a station other than that of the latest shot (traverse points, mostly).
  std::unordered_map<std::string, Tagged> points_;
  std::unordered_map<std::string, Xyz> overtakenKnown_;
  std::unordered_map<std::string, Tagged> earlierShots_;
  std::unordered_map<std::string, int> stationIds_;
  NameSet lookedUp_;
  bool filtered_ = false;
  bool Ignored(std::string_view name) const { return filtered_ && !lookedUp_.contains(name); }
};

}  // namespace survey
