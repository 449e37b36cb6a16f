/*
 * Runs the fit command. Chosen picks one point per name in each file and notes each name that is
 * used more than once. RunFit matches the two choices by name, needs at least two common points,
 * and takes the height mode from the option or from DefaultHeightMode. It fits the site, prints
 * the parameters and then a residual table to standard output, and writes the parameters to -o
 * when that is given. It returns 0 on success and 1 on any error, which goes to standard error.
 */
#include "tools/survey_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geo/site_fit.h"
#include "geo/site_match.h"
#include "platform/files/whole_file.h"
#include "survey/number.h"
#include "tools/survey_geo.h"
#include "tools/survey_messages.h"

namespace survey_cli {
namespace {

// Each name's point in a file; a name used more than once says which line it took.
std::vector<const survey::Point*> Chosen(const std::string& file, const survey::ReadResult& read) {
  std::vector<geo::RepeatedName> repeated;
  // KnownPointsByName fills repeated with each name used more than once, and one note per such
  // name follows.
  std::vector<const survey::Point*> chosen = geo::KnownPointsByName(read.points, &repeated);
  for (const geo::RepeatedName& name : repeated) {
    Say(file, name.taken->line, "note",
        "point '" + Printable(name.taken->name) + "' is used " + std::to_string(name.uses) +
            " times; line " + std::to_string(name.taken->line) + " taken");
  }
  return chosen;
}

std::string Fixed(double value, int decimals) { return survey::FormatFixed(value, decimals); }

void PrintParameters(const geo::SiteFit& fit) {
  const geo::SiteParameters& p = fit.parameters;
  std::printf("dE     %s\n", Fixed(p.de, 4).c_str());
  std::printf("dN     %s\n", Fixed(p.dn, 4).c_str());
  std::printf("theta  %s\n", geo::FormatDms(p.theta).c_str());
  // The scale is also shown as its departure from 1 in ppm: m = 1.000012 prints "(12.000 ppm)".
  std::printf("m      %s (%s ppm)\n", Fixed(p.m, 9).c_str(), Fixed((p.m - 1) * 1e6, 3).c_str());
  switch (p.heights) {
    case geo::HeightMode::None:
      std::printf("heights none\n");
      break;
    case geo::HeightMode::Shift:
      std::printf("heights shift %s\n", Fixed(p.ha, 4).c_str());
      break;
    case geo::HeightMode::Plane:
      // hb and hc are multiplied by 1e6 for display: hb = 0.0000025 prints "2.500 ppm east".
      std::printf("heights plane %s + %s ppm east + %s ppm north\n", Fixed(p.ha, 4).c_str(),
                  Fixed(p.hb * 1e6, 3).c_str(), Fixed(p.hc * 1e6, 3).c_str());
      break;
  }
}

// Row i is labelled with names[i], so residuals must come in the order of the local points given
// to FitSite, which is the order RunFit builds names in.
void PrintResiduals(const geo::SiteFit& fit, const std::vector<const survey::Point*>& names,
                    double tolerance) {
  std::printf("\nname\tdE\tdN\thorizontal\tdH\n");
  for (std::size_t i = 0; i < fit.residuals.size(); ++i) {
    const geo::Residual& r = fit.residuals[i];
    // Without a height residual the column is left empty, but its tab is still printed, so each
    // row keeps five columns.
    const std::string dh = r.dh ? Fixed(*r.dh, 4) : "";
    // The star needs strictly more than the tolerance; a residual equal to it is not marked.
    std::printf("%s\t%s\t%s\t%s\t%s%s\n", Printable(names[i]->name).c_str(), Fixed(r.de, 4).c_str(),
                Fixed(r.dn, 4).c_str(), Fixed(r.horizontal, 4).c_str(), dh.c_str(),
                r.horizontal > tolerance ? "\t*" : "");
  }
  std::printf("\nRMS    %s", Fixed(fit.rms, 4).c_str());
  if (fit.rms_height) std::printf(" horizontal, %s in height", Fixed(*fit.rms_height, 4).c_str());
  std::printf("\n");
  if (fit.unchecked) std::printf("two common points fit exactly: nothing checks them\n");
  if (fit.heights_unchecked) std::printf("the heights fit exactly: nothing checks them\n");
  // The footer explaining the star appears only when at least one row has one.
  if (std::any_of(fit.residuals.begin(), fit.residuals.end(),
                  [&](const geo::Residual& r) { return r.horizontal > tolerance; }))
    std::printf("* horizontal residual above %s\n", Fixed(tolerance, 4).c_str());
}

}  // namespace

int RunFit(const Options& options, const survey::ReadResult& local,
           const survey::ReadResult& grid) {
  const std::vector<const survey::Point*> in_local = Chosen(options.input, local);
  const std::vector<const survey::Point*> in_grid = Chosen(options.grid, grid);
  const geo::CommonPoints common = geo::MatchByName(in_local, in_grid);
  std::vector<const survey::Point*> names;
  // The pointers refer into common.local, which lives until RunFit returns, beyond every use of
  // names.
  for (const survey::Point& p : common.local) names.push_back(&p);
  // With one common point the message reads "name 1 common point(s)".
  if (common.local.size() < 2) {
    Say(options.input, 0, "error",
        "the two files name " + std::to_string(common.local.size()) +
            " common point(s); a fit needs two or more");
    return 1;
  }
  // value_or takes its argument eagerly, so DefaultHeightMode runs even when --heights was given.
  const geo::HeightMode mode = options.heights.value_or(geo::DefaultHeightMode(common));
  std::string error;
  const std::optional<geo::SiteFit> fit = geo::FitSite(common.local, common.grid, mode, &error);
  if (!fit) {
    Say(options.input, 0, "error", error);
    return 1;
  }
  PrintParameters(*fit);
  PrintResiduals(*fit, names, options.tolerance);
  // Flushing first makes the table appear before any save error on standard error.
  std::fflush(stdout);
  // An empty path means no -o was given, so nothing is saved.
  if (options.parameters_out.empty()) return 0;
  // SaveFile returns 0 or an error code, which SaveError turns into text.
  const int failed = tevra::files::SaveFile(options.parameters_out,
                                            geo::WriteSiteParameters(fit->parameters));
  if (failed == 0) return 0;
  std::fprintf(stderr, "tevra-survey: %s: cannot write: %s\n",
               Printable(options.parameters_out).c_str(), SaveError(failed).c_str());
  return 1;
}

}  // namespace survey_cli
