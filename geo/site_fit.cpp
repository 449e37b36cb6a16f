/*
 * Fits, applies, reverses and stores the four-parameter site-to-grid transformation. FitSite
 * reduces both point sets to their centroids, solves rotation and scale by a QR least-squares
 * solve, takes the shift from the centroids and optionally fits height terms. It then computes
 * residuals by passing each local point through ApplySite, so they measure the transformation that
 * will be applied. RemoveSite undoes ApplySite for the same parameters. WriteSiteParameters prints
 * 17 significant digits so that ReadSiteParameters gets back the same doubles.
 */
#include "geo/site_fit.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <algorithm>

#include <Eigen/Dense>

namespace geo {
namespace {

struct Centroid {
  double e = 0, n = 0;
};

Centroid CentroidOf(std::span<const survey::Point> points) {
  Centroid c;
  for (const survey::Point& p : points) c.e += p.e, c.n += p.n;
  c.e /= static_cast<double>(points.size());
  c.n /= static_cast<double>(points.size());
  return c;
}

// a = m cos t and b = m sin t by least squares on coordinates reduced to their centroids:
// X = a x - b y, Y = b x + a y.
std::optional<Eigen::Vector2d> SolveRotationScale(std::span<const survey::Point> local,
                                                  std::span<const survey::Point> grid, Centroid lc,
                                                  Centroid gc) {
  const Eigen::Index count = static_cast<Eigen::Index>(local.size());
  // Each pair gives two equations in the unknowns (a, b). For example, reduced local (1, 0)
  // observed at reduced grid (0, 1) gives rows (1, 0 | 0) and (0, 1 | 1), so a = 0 and b = 1: a
  // 90° rotation at scale 1.
  Eigen::MatrixXd design(2 * count, 2);
  Eigen::VectorXd observed(2 * count);
  for (Eigen::Index i = 0; i < count; ++i) {
    const double x = local[i].e - lc.e, y = local[i].n - lc.n;
    design.row(2 * i) << x, -y;
    design.row(2 * i + 1) << y, x;
    observed(2 * i) = grid[i].e - gc.e;
    observed(2 * i + 1) = grid[i].n - gc.n;
  }
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(design);
  // Rank below two happens when every reduced coordinate is zero, meaning all the local points
  // coincide and a and b are undetermined.
  if (qr.rank() < 2) return std::nullopt;
  return Eigen::Vector2d(qr.solve(observed));
}

// The height terms from the pairs where both points have a height; false with the reason
// when they cannot carry the mode.
bool FitHeights(std::span<const survey::Point> local, std::span<const survey::Point> grid,
                SiteFit* fit, std::string* error) {
  SiteParameters& p = fit->parameters;
  std::vector<std::size_t> both;
  for (std::size_t i = 0; i < local.size(); ++i) {
    if (local[i].h && grid[i].h) both.push_back(i);
  }
  // A shift needs one height pair; a plane needs three, for its value and its two slopes.
  const std::size_t needed = p.heights == HeightMode::Plane ? 3 : 1;
  if (both.size() < needed) {
    *error = "fitting heights by a " + std::string(HeightModeName(p.heights)) + " needs " +
             std::to_string(needed) + " common point(s) with heights in both files, there are " +
             std::to_string(both.size());
    return false;
  }
  const Eigen::Index count = static_cast<Eigen::Index>(both.size());
  Eigen::MatrixXd design(count, p.heights == HeightMode::Plane ? 3 : 1);
  Eigen::VectorXd observed(count);
  // The plane is reduced to the centroid of all local points, including those without a height,
  // and he0/hn0 keep that centroid for ApplySite.
  Centroid lc = CentroidOf(local);
  p.he0 = p.heights == HeightMode::Plane ? lc.e : 0;
  p.hn0 = p.heights == HeightMode::Plane ? lc.n : 0;
  for (Eigen::Index k = 0; k < count; ++k) {
    const survey::Point& l = local[both[k]];
    design(k, 0) = 1;
    if (p.heights == HeightMode::Plane) design(k, 1) = l.e - p.he0, design(k, 2) = l.n - p.hn0;
    // The observation is the grid height minus the local height, so in Shift mode ha becomes the
    // mean difference: differences 0.10 and 0.14 give ha = 0.12.
    observed(k) = *grid[both[k]].h - *l.h;
  }
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(design);
  // In Shift mode the single column of ones always has full rank, so only a plane can fail here.
  if (qr.rank() < design.cols()) {
    *error = "the common points with heights lie in a line: no plane through them";
    return false;
  }
  const Eigen::VectorXd terms = qr.solve(observed);
  p.ha = terms(0);
  if (p.heights == HeightMode::Plane) p.hb = terms(1), p.hc = terms(2);
  // With exactly the needed count the fit passes through every height, so its residuals check
  // nothing.
  fit->heights_unchecked = both.size() == needed;
  return true;
}

void Residuals(std::span<const survey::Point> local, std::span<const survey::Point> grid,
               SiteFit* fit) {
  double sum = 0, sum_h = 0;
  int heights = 0;
  for (std::size_t i = 0; i < local.size(); ++i) {
    // Residuals go through ApplySite rather than a and b, so they test the stored m and theta as
    // they will be used.
    const survey::Point moved = ApplySite(fit->parameters, local[i]);
    Residual r;
    r.de = grid[i].e - moved.e;
    r.dn = grid[i].n - moved.n;
    r.horizontal = std::hypot(r.de, r.dn);
    // A height residual exists only where heights were fitted and both sides have one; rms_height
    // stays empty when no pair qualifies.
    if (fit->parameters.heights != HeightMode::None && moved.h && grid[i].h) {
      r.dh = *grid[i].h - *moved.h;
      sum_h += *r.dh * *r.dh;
      ++heights;
    }
    sum += r.horizontal * r.horizontal;
    fit->residuals.push_back(r);
  }
  fit->rms = std::sqrt(sum / static_cast<double>(local.size()));
  if (heights > 0) fit->rms_height = std::sqrt(sum_h / heights);
}

std::string Number(double value) {
  char text[40];
  // %.17g prints enough digits for any double to read back as the same value.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

const char* HeightModeName(HeightMode mode) {
  switch (mode) {
    case HeightMode::Shift:
      return "shift";
    case HeightMode::Plane:
      return "plane";
    case HeightMode::None:
      // None falls through to the shared return, which also answers for any value outside the
      // enum.
      break;
  }
  return "none";
}

std::optional<HeightMode> HeightModeFromName(std::string_view name) {
  for (HeightMode mode : {HeightMode::None, HeightMode::Shift, HeightMode::Plane}) {
    if (name == HeightModeName(mode)) return mode;
  }
  return std::nullopt;
}

std::optional<SiteFit> FitSite(std::span<const survey::Point> local,
                               std::span<const survey::Point> grid, HeightMode heights,
                               std::string* error) {
  if (local.size() != grid.size()) {
    *error = "the local and grid points are not matched pairs";
    return std::nullopt;
  }
  // Two pairs give four equations for the four unknowns, the fewest that determine them.
  if (local.size() < 2) {
    *error = "a fit needs at least two common points, there are " + std::to_string(local.size());
    return std::nullopt;
  }
  const Centroid lc = CentroidOf(local), gc = CentroidOf(grid);
  const auto ab = SolveRotationScale(local, grid, lc, gc);
  if (!ab) {
    *error = "the common points all lie at one place on the local grid";
    return std::nullopt;
  }
  SiteFit fit;
  SiteParameters& p = fit.parameters;
  const double a = (*ab)(0), b = (*ab)(1);
  p.m = std::hypot(a, b);
  p.theta = std::atan2(b, a);
  // The fit holds for reduced coordinates, so the local centroid lands on the grid centroid and
  // the shift is what remains. Example: a = 1, b = 0, local centroid (10, 20) and grid centroid
  // (110, 220) give de = 100 and dn = 200.
  p.de = gc.e - (a * lc.e - b * lc.n);
  p.dn = gc.n - (b * lc.e + a * lc.n);
  p.heights = heights;
  // FitHeights writes its own reason into error, and the horizontal terms already set are
  // discarded.
  if (heights != HeightMode::None && !FitHeights(local, grid, &fit, error)) return std::nullopt;
  fit.unchecked = local.size() == 2;
  Residuals(local, grid, &fit);
  return fit;
}

survey::Point ApplySite(const SiteParameters& p, survey::Point point) {
  // c and s fold the scale into the rotation; they are the a and b of the fit.
  const double c = p.m * std::cos(p.theta), s = p.m * std::sin(p.theta);
  // The original e and n are kept because the height plane is evaluated at the local position, not
  // the moved one.
  const double e = point.e, n = point.n;
  point.e = p.de + c * e - s * n;
  point.n = p.dn + s * e + c * n;
  if (point.h && p.heights != HeightMode::None) {
    *point.h += p.ha + p.hb * (e - p.he0) + p.hc * (n - p.hn0);
  }
  return point;
}

void ApplySite(const SiteParameters& parameters, std::span<survey::Point> points) {
  for (survey::Point& point : points) point = ApplySite(parameters, std::move(point));
}

void RemoveSite(const SiteParameters& p, std::span<survey::Point> points) {
  // The inverse of the matrix [c -s; s c] is [c s; -s c] divided by m², applied after removing the
  // shift.
  const double c = p.m * std::cos(p.theta), s = p.m * std::sin(p.theta), m2 = p.m * p.m;
  for (survey::Point& point : points) {
    const double de = point.e - p.de, dn = point.n - p.dn;
    point.e = (c * de + s * dn) / m2;
    point.n = (c * dn - s * de) / m2;
    // point.e and point.n are back on the site grid here, the position at which ApplySite
    // evaluated the plane, so the height change is undone exactly.
    if (point.h && p.heights != HeightMode::None)
      *point.h -= p.ha + p.hb * (point.e - p.he0) + p.hc * (point.n - p.hn0);
  }
}

std::string WriteSiteParameters(const SiteParameters& p) {
  std::string text = "de=" + Number(p.de) + "\ndn=" + Number(p.dn) + "\ntheta=" + Number(p.theta) +
                     "\nm=" + Number(p.m) + "\nheights=" + HeightModeName(p.heights) + "\n";
  // Only the terms the mode uses are written, which are exactly the terms ReadSiteParameters
  // requires for that mode.
  if (p.heights != HeightMode::None) text += "ha=" + Number(p.ha) + "\n";
  if (p.heights == HeightMode::Plane) {
    text += "hb=" + Number(p.hb) + "\nhc=" + Number(p.hc) + "\nhe0=" + Number(p.he0) +
            "\nhn0=" + Number(p.hn0) + "\n";
  }
  return text;
}

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A trailing '\r' is dropped, so files with CRLF line ends read like LF ones.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

struct Entry {
  std::string value;
  int line = 0;
};

bool ReadNumber(const std::map<std::string, Entry, std::less<>>& entries, const char* key,
                double* value, std::string* error) {
  const auto it = entries.find(key);
  if (it == entries.end()) {
    *error = std::string("no ") + key + "=";
    return false;
  }
  const std::string& text = it->second.value;
  // The value must fill the whole text and be finite, so "1.5m", "inf" and "nan" are refused.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
      !std::isfinite(*value)) {
    *error = "line " + std::to_string(it->second.line) + ": " + key + " is not a number: " + text;
    return false;
  }
  return true;
}

}  // namespace

std::optional<SiteParameters> ReadSiteParameters(std::string_view text, std::string* error) {
  static const char* const kKeys[] = {"de", "dn", "theta", "m",   "heights",
                                      "ha", "hb", "hc",    "he0", "hn0"};
  std::map<std::string, Entry, std::less<>> entries;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Line numbers count from 1 and include blank and comment lines, so messages point at the
    // file's own lines.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    // Without '=' the whole line becomes the key, but the npos test below rejects it whatever the
    // key reads.
    const std::string key(Trim(line.substr(0, equals)));
    if (equals == std::string_view::npos ||
        std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) {
      *error = "line " + std::to_string(number) + ": not a parameter: " + std::string(line);
      return std::nullopt;
    }
    // Example: "  m = 1.5 \r" stores key "m" with value "1.5" and its line number; a second m line
    // is refused rather than overriding the first.
    if (!entries.emplace(key, Entry{std::string(Trim(line.substr(equals + 1))), number}).second) {
      *error = "line " + std::to_string(number) + ": " + key + " given twice";
      return std::nullopt;
    }
  }
  SiteParameters p;
  const auto heights = entries.find("heights");
  if (heights == entries.end()) {
    *error = "no heights=";
    return std::nullopt;
  }
  // heights is read first because it decides which height terms are required.
  const auto mode = HeightModeFromName(heights->second.value);
  if (!mode) {
    *error = "heights is none, shift or plane, not " + heights->second.value;
    return std::nullopt;
  }
  p.heights = *mode;
  // The && chain stops at the first failure, so error holds only that term's message.
  bool ok = ReadNumber(entries, "de", &p.de, error) && ReadNumber(entries, "dn", &p.dn, error) &&
            ReadNumber(entries, "theta", &p.theta, error) && ReadNumber(entries, "m", &p.m, error);
  if (ok && p.heights != HeightMode::None) ok = ReadNumber(entries, "ha", &p.ha, error);
  if (ok && p.heights == HeightMode::Plane) {
    ok = ReadNumber(entries, "hb", &p.hb, error) && ReadNumber(entries, "hc", &p.hc, error) &&
         ReadNumber(entries, "he0", &p.he0, error) && ReadNumber(entries, "hn0", &p.hn0, error);
  }
  // Requiring m above 0 keeps RemoveSite's division by m² defined.
  if (ok && !(p.m > 0)) {
    *error = "the scale m must be above 0";
    ok = false;
  }
  if (!ok) return std::nullopt;
  return p;
}

}  // namespace geo
