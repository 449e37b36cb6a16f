#include "geo/site_fit.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

using geo::HeightMode;
using survey::Point;

Point P(double e, double n, std::optional<double> h = std::nullopt) {
  Point p;
  p.e = e, p.n = n, p.h = h;
  return p;
}

// The site's control points; their grid twins are made below from known parameters.
const std::vector<Point> kLocal = {P(1000.0, 1000.0, 50.0), P(1210.5, 1033.2, 51.2),
                                   P(1180.25, 1260.75, 49.3), P(965.4, 1198.6, 50.8),
                                   P(1100.0, 1120.0, 52.0)};

TEST(SiteFit, GivesBackTheParametersThePointsWereMadeWith) {
  const double de = 500123.456, dn = 3400567.89, t = 0.0123456, m = 1.0000234;
  const double ha = 12.345, hb = 0.0002, hc = -0.0003;
  const double ce = 1091.23, cn = 1122.51;  // the local centroid, by hand
  std::vector<Point> grid;
  for (const Point& l : kLocal) {
    grid.push_back(P(de + m * (l.e * std::cos(t) - l.n * std::sin(t)),
                     dn + m * (l.e * std::sin(t) + l.n * std::cos(t)),
                     *l.h + ha + hb * (l.e - ce) + hc * (l.n - cn)));
  }
  std::string error;
  const auto fit = geo::FitSite(kLocal, grid, HeightMode::Plane, &error);
  ASSERT_TRUE(fit) << error;
  EXPECT_NEAR(fit->parameters.de, de, 1e-4);
  EXPECT_NEAR(fit->parameters.dn, dn, 1e-4);
  EXPECT_NEAR(fit->parameters.theta, t, 1e-9);
  EXPECT_NEAR(fit->parameters.m, m, 1e-9);
  EXPECT_NEAR(fit->parameters.ha, ha, 1e-4);
  EXPECT_NEAR(fit->parameters.hb, hb, 1e-9);
  EXPECT_NEAR(fit->parameters.hc, hc, 1e-9);
  EXPECT_NEAR(fit->parameters.he0, ce, 1e-9);
  EXPECT_NEAR(fit->parameters.hn0, cn, 1e-9);
  EXPECT_LT(fit->rms, 1e-4);
  EXPECT_FALSE(fit->unchecked);
  EXPECT_FALSE(fit->heights_unchecked);
  // Carried over, every local point lands on its grid twin.
  std::vector<Point> moved = kLocal;
  geo::ApplySite(fit->parameters, moved);
  for (std::size_t i = 0; i < moved.size(); ++i) {
    EXPECT_NEAR(moved[i].e, grid[i].e, 1e-4);
    EXPECT_NEAR(moved[i].n, grid[i].n, 1e-4);
    EXPECT_NEAR(*moved[i].h, *grid[i].h, 1e-4);
  }
  // And carried back, each is the local point again (heights through the plane too).
  geo::RemoveSite(fit->parameters, moved);
  for (std::size_t i = 0; i < moved.size(); ++i) {
    EXPECT_NEAR(moved[i].e, kLocal[i].e, 1e-6);
    EXPECT_NEAR(moved[i].n, kLocal[i].n, 1e-6);
    EXPECT_NEAR(*moved[i].h, *kLocal[i].h, 1e-6);
  }
}

// The same parameters with a few millimetres of noise added, the grid values rounded to
// 6 decimals. The least-squares answer was worked once outside this code, by a dozen lines
// of python3 (no numpy), from these formulas: on centroid-reduced coordinates the normal matrix of
// the similarity is diag(S, S), S = sum(x² + y²), so a = sum(xX + yY) / S, b = sum(xY - yX) / S, m
// = hypot(a, b), t = atan2(b, a), dE = Ē - (a ē - b n̄), dN = N̄ - (b ē + a n̄); the height plane by
// its 3x3 normal equations, solved by Gaussian elimination:
//   m 1.000015163767248  theta 0.012360755678078  de 500123.482488550  dn 3400567.883628442
//   plane ha 12.345000000000  hb 0.000183980009635  hc -0.000291666260316
//   shift 12.345000000000
TEST(SiteFit, WithNoiseMatchesALeastSquaresSolutionWorkedOutside) {
  const std::vector<Point> grid = {P(501111.061617, 3401580.180768, 62.366507),
                                   P(501321.133628, 3401615.984758, 63.591647),
                                   P(501288.080990, 3401843.145288, 61.623332),
                                   P(501074.006613, 3401778.341123, 63.098007),
                                   P(501209.570867, 3401701.413988, 64.345507)};
  std::string error;
  const auto plane = geo::FitSite(kLocal, grid, HeightMode::Plane, &error);
  ASSERT_TRUE(plane) << error;
  EXPECT_NEAR(plane->parameters.m, 1.000015163767248, 1e-12);
  EXPECT_NEAR(plane->parameters.theta, 0.012360755678078, 1e-12);
  EXPECT_NEAR(plane->parameters.de, 500123.482488550, 1e-6);
  EXPECT_NEAR(plane->parameters.dn, 3400567.883628442, 1e-6);
  EXPECT_NEAR(plane->parameters.ha, 12.345, 1e-9);
  EXPECT_NEAR(plane->parameters.hb, 0.000183980009635, 1e-12);
  EXPECT_NEAR(plane->parameters.hc, -0.000291666260316, 1e-12);
  // The residuals are what is left of the noise: a few millimetres, their squares summed
  // into the RMS.
  double sum = 0;
  for (const geo::Residual& r : plane->residuals) {
    EXPECT_LT(r.horizontal, 0.01);
    EXPECT_NEAR(r.horizontal, std::hypot(r.de, r.dn), 1e-12);
    ASSERT_TRUE(r.dh);
    sum += r.de * r.de + r.dn * r.dn;
  }
  EXPECT_NEAR(plane->rms, std::sqrt(sum / 5), 1e-12);
  EXPECT_GT(plane->rms, 0.001);
  const auto shift = geo::FitSite(kLocal, grid, HeightMode::Shift, &error);
  ASSERT_TRUE(shift) << error;
  EXPECT_NEAR(shift->parameters.ha, 12.345, 1e-9);
  EXPECT_EQ(shift->parameters.hb, 0);
  const auto flat = geo::FitSite(kLocal, grid, HeightMode::None, &error);
  ASSERT_TRUE(flat) << error;
  EXPECT_FALSE(flat->residuals[0].dh);
  EXPECT_FALSE(flat->rms_height);
}

TEST(SiteFit, TwoPointsFitExactlyAndNothingChecksThem) {
  // A quarter turn and a shift: (0,0) -> (100,200), (10,0) -> (100,210).
  std::string error;
  const auto fit = geo::FitSite(std::vector<Point>{P(0, 0), P(10, 0)},
                                std::vector<Point>{P(100, 200), P(100, 210)}, HeightMode::None,
                                &error);
  ASSERT_TRUE(fit) << error;
  EXPECT_TRUE(fit->unchecked);
  EXPECT_NEAR(fit->parameters.theta, M_PI / 2, 1e-12);
  EXPECT_NEAR(fit->parameters.m, 1, 1e-12);
  EXPECT_NEAR(fit->parameters.de, 100, 1e-9);
  EXPECT_NEAR(fit->parameters.dn, 200, 1e-9);
  EXPECT_NEAR(fit->rms, 0, 1e-9);
}

TEST(SiteFit, RefusesWhatCannotBeFitted) {
  struct Case {
    const char* what;
    std::vector<Point> local, grid;
    HeightMode heights;
  };
  const Case cases[] = {
      {"one point", {P(0, 0)}, {P(1, 1)}, HeightMode::None},
      {"no point", {}, {}, HeightMode::None},
      {"unmatched", {P(0, 0), P(1, 0)}, {P(1, 1)}, HeightMode::None},
      {"one place", {P(5, 5), P(5, 5), P(5, 5)}, {P(1, 1), P(2, 2), P(3, 3)}, HeightMode::None},
      {"plane of two",
       {P(0, 0, 1), P(10, 0, 1), P(0, 10)},
       {P(0, 0, 2), P(10, 0, 2), P(0, 10, 3)},
       HeightMode::Plane},
      {"plane in a line",
       {P(0, 0, 1), P(10, 0, 1), P(20, 0, 1)},
       {P(0, 0, 2), P(10, 0, 2), P(20, 0, 2)},
       HeightMode::Plane},
      {"shift without heights", {P(0, 0), P(10, 0)}, {P(0, 0, 2), P(10, 0, 2)}, HeightMode::Shift},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(geo::FitSite(c.local, c.grid, c.heights, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(SiteParameters, WrittenAndReadBackExactly) {
  geo::SiteParameters p;
  p.de = 500123.48248855;
  p.dn = 3400567.8836284421;
  p.theta = 0.012360755678078123;
  p.m = 1.0000151637672479;
  p.heights = HeightMode::Plane;
  p.ha = 12.345;
  p.hb = 1.8398000963e-4;
  p.hc = -2.9166626e-4;
  p.he0 = 1091.23;
  p.hn0 = 1122.51;
  const std::string text = geo::WriteSiteParameters(p);
  EXPECT_NE(text.find("theta=0.01236075567807812"), std::string::npos) << text;
  std::string error;
  const auto back = geo::ReadSiteParameters("# from the site fit\r\n" + text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->de, p.de);
  EXPECT_EQ(back->dn, p.dn);
  EXPECT_EQ(back->theta, p.theta);
  EXPECT_EQ(back->m, p.m);
  EXPECT_EQ(back->heights, p.heights);
  EXPECT_EQ(back->ha, p.ha);
  EXPECT_EQ(back->hb, p.hb);
  EXPECT_EQ(back->hc, p.hc);
  EXPECT_EQ(back->he0, p.he0);
  EXPECT_EQ(back->hn0, p.hn0);
}

TEST(SiteParameters, ReadingRefusesAFileThatIsNotOneWithItsLine) {
  const char* base = "de=1\ndn=2\ntheta=0.1\nm=1\n";
  struct Case {
    std::string text;
    const char* said;
  };
  const Case cases[] = {
      {std::string(base), "no heights="},
      {std::string(base) + "heights=tilt\n", "tilt"},
      {std::string(base) + "heights=shift\n", "no ha="},
      {std::string(base) + "heights=none\nscale=2\n", "line 6"},
      {"de=1\ndn=2\ntheta=0.1x\nm=1\nheights=none\n", "line 3"},
      {"de=1\ndn=2\nm=1\nheights=none\n", "no theta="},
      {"de=1\nde=1\ndn=2\ntheta=0\nm=1\nheights=none\n", "given twice"},
      {"de=1\ndn=2\ntheta=0\nm=0\nheights=none\n", "above 0"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(geo::ReadSiteParameters(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
}

}  // namespace
