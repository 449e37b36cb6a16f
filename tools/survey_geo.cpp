/*
 * Supplies the shared output helpers of tevra-survey. Say writes "file:line: level: text"
 * diagnostics, SaveError words a save failure, and IssueText phrases a per-point problem with the
 * transformation. Place carries the input points to WGS 84, reports each issue, and fills Placed.
 * WriteGisTarget then writes either the built-in longitude/latitude CSV or a GDAL file, so Place
 * must have filled placed before it runs. For "-", GDAL output goes through a temporary folder and
 * is then copied to standard output.
 */
#include "tools/survey_geo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "geo/gis_files.h"
#include "geo/gis_writer.h"
#include "geo/latlon_csv.h"
#include "geo/to_wgs84.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_file.h"
#include "survey/number.h"
#include "tools/survey_messages.h"

namespace survey_cli {
namespace {

// The CRS recorded in GIS output whose coordinates are longitudes and latitudes.
constexpr const char* kWgs84 = "EPSG:4326";

std::string IssueText(const geo::PointIssue& issue, const survey::Point& p, const geo::Crs& crs) {
  const std::string what = "point '" + Printable(p.name) + "' ";
  switch (issue.problem) {
    case geo::PointProblem::ZoneNumber: {
      const geo::ZoneRule rule = geo::ZoneRuleOf(crs);
      const std::string easting = survey::FormatFixed(p.e, 4);
      // A positive zone means the CRS puts a zone number in front of its eastings; otherwise the
      // message is for an easting of 1,000,000 or more.
      if (rule.zone > 0)
        return what + "has the easting " + easting + ", which does not begin with zone " +
               std::to_string(rule.zone) + " of " + crs.Name();
      return what + "has the easting " + easting + ", 1,000,000 or more, but " + crs.Name() +
             " has no zone number in its eastings";
    }
    case geo::PointProblem::NotTransformed:
      return what + "cannot be carried to WGS 84 by PROJ";
    case geo::PointProblem::OutsideArea: {
      // The area name is added in parentheses only when the CRS reports an area.
      const std::string area = crs.Area() ? " (" + crs.Area()->name + ")" : "";
      return what + "lies outside the area of use of " + crs.Name() + area;
    }
  }
  // Reached only for a problem value outside the three cases above.
  return what + "does not fit";
}

// fflush alone misses an error from an earlier buffered write; ferror catches that sticky flag.
bool Flush(std::FILE* stream) { return std::fflush(stream) == 0 && !std::ferror(stream); }

// GDAL writes files only: one to standard output is written in a folder of its own, then
// copied out.
int WriteGisToStdout(const Options& options, const survey::ReadResult& read,
                     const std::vector<double>& x, const std::vector<double>& y,
                     const geo::GisOutput& output, geo::GisResult& result) {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
  char folder[] = "/tmp/tevra-survey-XXXXXX";
  if (!::mkdtemp(folder)) {
    result.error = std::strerror(errno);
    return 1;
  }
  // The first word of the space-separated list: "shp dbf" gives "shp", and a single word is taken
  // whole.
  const std::string ext(
      options.gis_target->extensions.substr(0, options.gis_target->extensions.find(' ')));
  const std::string path = std::string(folder) + "/points." + ext;
  // Overwrites result, so an error from WriteGis stays in result.error and the copy is skipped.
  result = geo::WriteGis(path, read.points, x, y, output);
  std::string bytes;
  if (result.ok) {
    tevra::files::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const int failed = fd ? tevra::files::ReadToEnd(fd.get(), bytes) : errno;
    if (failed == 0) {
      // Flushed first so that text already buffered in stdout comes out before the raw write to
      // descriptor 1.
      std::fflush(stdout);
      if (const int wrote = tevra::files::WriteAll(STDOUT_FILENO, bytes)) {
        result.ok = false;
        result.error = std::strerror(wrote);
      }
    } else {
      result.ok = false;
      result.error = std::strerror(failed);
    }
  }
  ::unlink(path.c_str());
  ::rmdir(folder);
  // WriteGisTarget reads the status from result; this return value mirrors it.
  return result.ok ? 0 : 1;
}

}  // namespace

// Besides errno values, SaveFile can return these two codes of its own.
std::string SaveError(int failed) {
  return failed == tevra::files::kReadOnlyFile     ? "the file is read-only"
         : failed == tevra::files::kNotRegularFile ? "not a regular file"
                                                   : std::strerror(failed);
}

// A line of 0 or less drops the line part; RunFit passes 0 for messages about a whole file.
void Say(const std::string& file, long line, const char* level, const std::string& text) {
  const std::string name = Printable(file);
  if (line > 0) {
    std::fprintf(stderr, "%s:%ld: %s: %s\n", name.c_str(), line, level, text.c_str());
  } else {
    std::fprintf(stderr, "%s: %s: %s\n", name.c_str(), level, text.c_str());
  }
}

int ListCrs(const std::vector<std::string>& words) {
  const std::vector<geo::CrsEntry> found = geo::ListCrs(words);
  for (const geo::CrsEntry& entry : found)
    std::printf("%s\t%s\n", entry.code.c_str(), entry.name.c_str());
  // The flush is checked before the empty test, so a write failure is reported instead of "no
  // match"; both exit with 1.
  if (!Flush(stdout)) {
    std::fprintf(stderr, "tevra-survey: -: cannot write: %s\n", std::strerror(errno));
    return 1;
  }
  if (found.empty()) {
    std::fprintf(stderr, "tevra-survey: no EPSG coordinate system holds every word given\n");
    return 1;
  }
  return 0;
}

// options.crs must be set; it is dereferenced without a check.
int Place(const Options& options, const survey::ReadResult& read, Placed& placed) {
  const geo::Crs& crs = *options.crs;
  geo::PointsOnWgs84 on = geo::PointsToWgs84(crs, read.unit, read.points);
  // A refused unit stops the run, while a unit taken from the CRS is only noted.
  if (on.unit.refused) {
    Say(options.input, 0, "error", on.unit.message);
    return 1;
  }
  if (on.unit.taken_from_crs) Say(options.input, 0, "note", on.unit.message);
  if (!on.error.empty()) {
    Say(options.input, 0, "error", "no way to WGS 84 from " + crs.Name() + ": " + on.error);
    return 1;
  }
  placed.lon = std::move(on.lon);
  placed.lat = std::move(on.lat);
  const geo::Wgs84Result& result = on.result;
  // For longitude/latitude output, point issues are errors that stop the run after all of them are
  // listed; otherwise they are warnings and grid values are written as read.
  const bool lonlat = options.gis_target && options.gis_target->Has(geo::kLonLat);
  for (const geo::PointIssue& issue : result.issues) {
    const survey::Point& p = read.points[issue.index];
    Say(options.input, p.line, lonlat ? "error" : "warning", IssueText(issue, p, crs));
  }
  if (lonlat && !result.issues.empty()) return 1;
  // Only longitudes and latitudes carry the ballpark's error: grid values go out as read.
  if (result.ballpark && lonlat)
    Say(options.input, 0, "warning",
        "PROJ knows only a ballpark operation from " + crs.Name() +
            " to WGS 84 here: positions may be off by tens of metres or more");
  return 0;
}

int WriteGisTarget(const Options& options, const survey::ReadResult& read, const Placed& placed) {
  const geo::GisFormat& format = *options.gis_target;
  const bool lonlat = format.Has(geo::kLonLat);
  // An empty driver selects the built-in longitude/latitude CSV instead of GDAL.
  if (format.driver.empty()) {
    const std::string bytes = geo::WriteLatLonCsv(read.points, placed.lon, placed.lat);
    // The comma operator flushes stdout before the bytes go straight to descriptor 1.
    const int failed = options.output == "-"
                           ? (std::fflush(stdout), tevra::files::WriteAll(STDOUT_FILENO, bytes))
                           : tevra::files::SaveFile(options.output, bytes);
    if (failed == 0) return 0;
    std::fprintf(stderr, "tevra-survey: %s: cannot write: %s\n", Printable(options.output).c_str(),
                 SaveError(failed).c_str());
    return 1;
  }
  std::vector<double> x, y;
  // Longitude/latitude output takes the coordinates from Place; any other output takes the easting
  // and northing as read.
  if (lonlat) {
    x = placed.lon;
    y = placed.lat;
  } else {
    for (const survey::Point& p : read.points) {
      x.push_back(p.e);
      y.push_back(p.n);
    }
  }
  geo::GisOutput output;
  output.driver = std::string(format.driver);
  // With no CRS given, the GIS file gets an empty CRS text.
  output.crs = lonlat ? kWgs84 : options.crs ? options.crs->Text() : "";
  geo::GisResult result;
  if (options.output == "-") {
    // The return value is dropped because result carries the outcome.
    WriteGisToStdout(options, read, x, y, output, result);
  } else {
    result = geo::WriteGis(options.output, read.points, x, y, output);
  }
  if (!result.ok) {
    std::fprintf(stderr, "tevra-survey: %s: cannot write: %s\n", Printable(options.output).c_str(),
                 result.error.c_str());
    return 1;
  }
  // Indices into read.points of the names or codes that GDAL output had to replace.
  for (const std::size_t i : result.replaced_text) {
    const survey::Point& p = read.points[i];
    Say(options.input, p.line, "warning",
        "point '" + Printable(p.name) +
            "': name or code is neither UTF-8 nor GBK; written with U+FFFD in its place");
  }
  return 0;
}

}  // namespace survey_cli
