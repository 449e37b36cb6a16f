/*
 * Translates each point kind to its two-letter code and back; text that is not exactly one of the
 * three codes yields no kind.
 */
#include "survey/point.h"

namespace survey {

const char* KindCode(PointKind kind) {
  switch (kind) {
    case PointKind::Station:
      return "ST";
    case PointKind::Coordinate:
      return "PT";
    case PointKind::Observation:
      return "PO";
  }
  // A value outside the three enumerators still gets a code: Coordinate's.
  return "PT";
}

// Matching is exact and case-sensitive, with no trimming, so callers such as the CSV reader trim
// first.
std::optional<PointKind> KindFromCode(std::string_view code) {
  if (code == "ST") return PointKind::Station;
  if (code == "PT") return PointKind::Coordinate;
  if (code == "PO") return PointKind::Observation;
  return std::nullopt;
}

}  // namespace survey
