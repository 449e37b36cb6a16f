#include "tools/survey_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "geo/site_fit.h"
#include "platform/files/whole_file.h"
#include "survey/number.h"
#include "tools/survey_geo.h"
#include "tools/survey_messages.h"

namespace survey_cli {
namespace {

bool Known(const survey::Point& p) { return p.kind != survey::PointKind::Observation; }

// Each name's point in a file: its latest coordinate record or station, else its latest
// computed point, in the order the names first appear. A name used more than once says
// which line it took.
std::vector<const survey::Point*> Chosen(const std::string& file, const survey::ReadResult& read) {
  std::map<std::string, std::size_t> index;
  std::vector<const survey::Point*> chosen;
  std::vector<int> uses;
  for (const survey::Point& p : read.points) {
    if (p.name.empty()) continue;  // nothing to match it by
    const auto [it, fresh] = index.emplace(p.name, chosen.size());
    if (fresh) {
      chosen.push_back(&p);
      uses.push_back(1);
      continue;
    }
    ++uses[it->second];
    const survey::Point*& taken = chosen[it->second];
    if (Known(p) || !Known(*taken)) taken = &p;
  }
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (uses[i] < 2) continue;
    Say(file, chosen[i]->line, "note",
        "point '" + Printable(chosen[i]->name) + "' is used " + std::to_string(uses[i]) +
            " times; line " + std::to_string(chosen[i]->line) + " taken");
  }
  return chosen;
}

// ddd°mm'ss.ss", rounded as a whole.
std::string Dms(double radians) {
  const double degrees = radians * 180.0 / M_PI;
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

std::string Fixed(double value, int decimals) { return survey::FormatFixed(value, decimals); }

void PrintParameters(const geo::SiteFit& fit) {
  const geo::SiteParameters& p = fit.parameters;
  std::printf("dE     %s\n", Fixed(p.de, 4).c_str());
  std::printf("dN     %s\n", Fixed(p.dn, 4).c_str());
  std::printf("theta  %s\n", Dms(p.theta).c_str());
  std::printf("m      %s (%s ppm)\n", Fixed(p.m, 9).c_str(), Fixed((p.m - 1) * 1e6, 3).c_str());
  switch (p.heights) {
    case geo::HeightMode::None:
      std::printf("heights none\n");
      break;
    case geo::HeightMode::Shift:
      std::printf("heights shift %s\n", Fixed(p.ha, 4).c_str());
      break;
    case geo::HeightMode::Plane:
      std::printf("heights plane %s + %s ppm east + %s ppm north\n", Fixed(p.ha, 4).c_str(),
                  Fixed(p.hb * 1e6, 3).c_str(), Fixed(p.hc * 1e6, 3).c_str());
      break;
  }
}

void PrintResiduals(const geo::SiteFit& fit, const std::vector<const survey::Point*>& names,
                    double tolerance) {
  std::printf("\nname\tdE\tdN\thorizontal\tdH\n");
  for (std::size_t i = 0; i < fit.residuals.size(); ++i) {
    const geo::Residual& r = fit.residuals[i];
    const std::string dh = r.dh ? Fixed(*r.dh, 4) : "";
    std::printf("%s\t%s\t%s\t%s\t%s%s\n", Printable(names[i]->name).c_str(), Fixed(r.de, 4).c_str(),
                Fixed(r.dn, 4).c_str(), Fixed(r.horizontal, 4).c_str(), dh.c_str(),
                r.horizontal > tolerance ? "\t*" : "");
  }
  std::printf("\nRMS    %s", Fixed(fit.rms, 4).c_str());
  if (fit.rms_height) std::printf(" horizontal, %s in height", Fixed(*fit.rms_height, 4).c_str());
  std::printf("\n");
  if (fit.unchecked) std::printf("two common points fit exactly: nothing checks them\n");
  if (fit.heights_unchecked) std::printf("the heights fit exactly: nothing checks them\n");
  if (std::any_of(fit.residuals.begin(), fit.residuals.end(),
                  [&](const geo::Residual& r) { return r.horizontal > tolerance; }))
    std::printf("* horizontal residual above %s\n", Fixed(tolerance, 4).c_str());
}

}  // namespace

int RunFit(const Options& options, const survey::ReadResult& local,
           const survey::ReadResult& grid) {
  const std::vector<const survey::Point*> in_local = Chosen(options.input, local);
  const std::vector<const survey::Point*> in_grid = Chosen(options.grid, grid);
  std::map<std::string, const survey::Point*> by_name;
  for (const survey::Point* p : in_grid) by_name[p->name] = p;
  std::vector<survey::Point> a, b;
  std::vector<const survey::Point*> names;
  bool heights = true;
  for (const survey::Point* p : in_local) {
    const auto found = by_name.find(p->name);
    if (found == by_name.end()) continue;
    a.push_back(*p);
    b.push_back(*found->second);
    names.push_back(p);
    heights = heights && p->h && found->second->h;
  }
  if (a.size() < 2) {
    Say(options.input, 0, "error",
        "the two files name " + std::to_string(a.size()) +
            " common point(s); a fit needs two or more");
    return 1;
  }
  const geo::HeightMode mode = options.heights.value_or(heights ? geo::HeightMode::Shift
                                                                : geo::HeightMode::None);
  std::string error;
  const std::optional<geo::SiteFit> fit = geo::FitSite(a, b, mode, &error);
  if (!fit) {
    Say(options.input, 0, "error", error);
    return 1;
  }
  PrintParameters(*fit);
  PrintResiduals(*fit, names, options.tolerance);
  std::fflush(stdout);
  if (options.parameters_out.empty()) return 0;
  const int failed = tevra::files::SaveFile(options.parameters_out,
                                            geo::WriteSiteParameters(fit->parameters));
  if (failed == 0) return 0;
  std::fprintf(stderr, "tevra-survey: %s: cannot write: %s\n",
               Printable(options.parameters_out).c_str(), SaveError(failed).c_str());
  return 1;
}

}  // namespace survey_cli
