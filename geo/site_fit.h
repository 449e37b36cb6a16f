#pragma once
// A site grid onto the national grid by four parameters (a 2-D similarity) fitted by least
// squares on control points known in both:
//   E' = dE + m (E cos t - N sin t),  N' = dN + m (E sin t + N cos t),  t counter-clockwise;
// heights untouched, shifted by the mean difference, or moved by a fitted plane
//   H' = H + a + b (E - e0) + c (N - n0)  (e0, n0: the local control points' centroid).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "survey/point.h"

namespace geo {

enum class HeightMode { None, Shift, Plane };

// "none", "shift", "plane"; and back (nothing for another word).
const char* HeightModeName(HeightMode mode);
std::optional<HeightMode> HeightModeFromName(std::string_view name);

struct SiteParameters {
  double de = 0;
  double dn = 0;
  double theta = 0;  // radians, counter-clockwise
  double m = 1;      // scale
  HeightMode heights = HeightMode::None;
  double ha = 0;            // the shift, or the plane's value at (e0, n0)
  double hb = 0, hc = 0;    // the plane's slopes east and north
  double he0 = 0, hn0 = 0;  // where the plane is reduced to
};

struct Residual {
  double de = 0, dn = 0;  // grid minus the local point carried onto it
  double horizontal = 0;
  std::optional<double> dh;  // where the heights were fitted and both points have one
};

struct SiteFit {
  SiteParameters parameters;
  std::vector<Residual> residuals;  // one per pair, in the order given
  double rms = 0;                   // sqrt(mean(dE² + dN²))
  std::optional<double> rms_height;
  // Two points fit exactly: nothing checks them. (Likewise three for a height plane.)
  bool unchecked = false;
  bool heights_unchecked = false;
};

// Fits local[i] onto grid[i] (the same point in both, already matched). Fewer than two
// pairs, points that coincide, or heights that cannot carry the mode asked for (a plane
// needs three pairs with both heights, not in a line) give nothing and the reason.
std::optional<SiteFit> FitSite(std::span<const survey::Point> local,
                               std::span<const survey::Point> grid, HeightMode heights,
                               std::string* error);

// Carries points onto the grid in place (heights only where the parameters move them and
// the point has one).
void ApplySite(const SiteParameters& parameters, std::span<survey::Point> points);
survey::Point ApplySite(const SiteParameters& parameters, survey::Point point);
// The reverse: points carried onto the grid, back on the site grid (as read), for a new fit
// while the old parameters are in use.
void RemoveSite(const SiteParameters& parameters, std::span<survey::Point> points);

// key=value lines (de, dn, theta, m, heights and the height terms), full precision.
std::string WriteSiteParameters(const SiteParameters& parameters);
// The reverse; '#' lines and blank lines are skipped. A missing or unknown key, or a value
// that is not a number, gives nothing and the reason (with its line).
std::optional<SiteParameters> ReadSiteParameters(std::string_view text, std::string* error);

}  // namespace geo
