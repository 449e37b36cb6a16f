#pragma once
// The control points two files share, for a site fit: matched by name, each name taking its
// known coordinates in each file (the latest coordinate record or station, else the latest
// computed point). Shared by tevra-survey fit and the window's 坐标转换, so both pair the same
// points.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geo/site_fit.h"
#include "survey/point.h"

namespace geo {

// A name used more than once in a file, and the point taken for it.
struct RepeatedName {
  const survey::Point* taken = nullptr;
  int uses = 0;
};

// Each name's point in a file, in the order the names first appear (points without a name
// are left out: nothing matches them); repeated names go to *repeated when given.
std::vector<const survey::Point*> KnownPointsByName(std::span<const survey::Point> points,
                                                    std::vector<RepeatedName>* repeated);

// The points both lists name, in the local list's order.
struct CommonPoints {
  std::vector<survey::Point> local, grid;
  bool heights = true;  // every pair has a height on both sides
};
CommonPoints MatchByName(std::span<const survey::Point* const> local,
                         std::span<const survey::Point* const> grid);

// The height mode a fit takes when none is asked for: the mean difference where every
// pair has heights, else none.
HeightMode DefaultHeightMode(const CommonPoints& common);

// An angle as ddd°mm'ss.ss", rounded as a whole, "-" before a negative one.
std::string FormatDms(double radians);

}  // namespace geo
