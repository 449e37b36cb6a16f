/*
 * Picks one known point per name within a file, pairs two such lists by name, and formats angles
 * for reports. KnownPointsByName returns pointers into the span it is given, so that storage must
 * outlive them; MatchByName copies the paired points out.
 */
#include "geo/site_match.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace geo {
namespace {

bool Known(const survey::Point& p) { return p.kind != survey::PointKind::Observation; }

}  // namespace

std::vector<const survey::Point*> KnownPointsByName(std::span<const survey::Point> points,
                                                    std::vector<RepeatedName>* repeated) {
  std::map<std::string, std::size_t> index;
  std::vector<const survey::Point*> chosen;
  std::vector<int> uses;
  for (const survey::Point& p : points) {
    if (p.name.empty()) continue;
    const auto [it, fresh] = index.emplace(p.name, chosen.size());
    if (fresh) {
      chosen.push_back(&p);
      uses.push_back(1);
      continue;
    }
    ++uses[it->second];
    const survey::Point*& taken = chosen[it->second];
    // A later known point replaces any earlier one, and a later observation replaces only an
    // observation. Example: A as an observation, then a station, then an observation keeps the
    // station.
    if (Known(p) || !Known(*taken)) taken = &p;
  }
  if (repeated) {
    for (std::size_t i = 0; i < chosen.size(); ++i)
      if (uses[i] > 1) repeated->push_back({chosen[i], uses[i]});
  }
  return chosen;
}

CommonPoints MatchByName(std::span<const survey::Point* const> local,
                         std::span<const survey::Point* const> grid) {
  std::map<std::string, const survey::Point*> by_name;
  for (const survey::Point* p : grid) by_name[p->name] = p;
  CommonPoints common;
  for (const survey::Point* p : local) {
    const auto found = by_name.find(p->name);
    if (found == by_name.end()) continue;
    common.local.push_back(*p);
    common.grid.push_back(*found->second);
    // heights starts true, so an empty match reads true; DefaultHeightMode therefore also checks
    // for emptiness.
    common.heights = common.heights && p->h && found->second->h;
  }
  return common;
}

HeightMode DefaultHeightMode(const CommonPoints& common) {
  return common.heights && !common.local.empty() ? HeightMode::Shift : HeightMode::None;
}

std::string FormatDms(double radians) {
  const double degrees = radians * 180.0 / M_PI;
  // The whole angle is rounded to hundredths of a second first, so carries reach minutes and
  // degrees: 30.5° is 10980000 hundredths, giving 30°30'00.00".
  long long hundredths = std::llround(std::fabs(degrees) * 360000.0);
  const long long d = hundredths / 360000;
  hundredths %= 360000;
  const long long m = hundredths / 6000;
  hundredths %= 6000;
  char text[64];
  std::snprintf(text, sizeof text, "%s%lld°%02lld'%02lld.%02lld\"", degrees < 0 ? "-" : "", d, m,
                hundredths / 100, hundredths % 100);
  return text;
}

}  // namespace geo
