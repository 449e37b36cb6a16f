// Grid coordinates to WGS 84 for 1,000,000 points, through ToWgs84 (which also checks each
// point's zone number, position and area of use and asks PROJ which operation the data's
// area has), against PROJ's proj_trans_generic alone on the same array with the same
// normalised operation, in the same run: points per second as a ratio (target: at least
// 0.5). Once for CGCS2000 (to its own geographic CRS) and once for Beijing 1954 (PROJ
// chooses among operations point by point). Then the time to write 100,000 points in each
// GIS format, for information. Exit 1 when a target is missed, 2 when a result is wrong.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "geo/gis_writer.h"
#include "geo/to_wgs84.h"

namespace {

constexpr std::size_t kPoints = 1000000;
constexpr std::size_t kWritten = 100000;
constexpr int kRounds = 3;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

template <typename F>
double Best(F&& run) {
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

// A job spread over 20 km x 20 km around the middle of the zone.
void MakeGrid(std::vector<double>* e, std::vector<double>* n) {
  e->resize(kPoints);
  n->resize(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) {
    (*e)[i] = 440000 + static_cast<double>(i % 1000) * 20.0 + 0.001 * static_cast<double>(i % 7);
    (*n)[i] = 4410000 + static_cast<double>(i / 1000) * 20.0;
  }
}

// The same operation ToWgs84 makes, called straight.
double PlainProj(const char* source, const char* target, const geo::Crs& crs,
                 const std::vector<double>& e, const std::vector<double>& n, std::vector<double>* x,
                 std::vector<double>* y) {
  PJ_CONTEXT* ctx = geo::ThreadContext();
  PJ_AREA* area = proj_area_create();
  proj_area_set_bbox(area, crs.Area()->west, crs.Area()->south, crs.Area()->east,
                     crs.Area()->north);
  geo::PjPtr raw(proj_create_crs_to_crs(ctx, source, target, area));
  proj_area_destroy(area);
  geo::PjPtr op(proj_normalize_for_visualization(ctx, raw.get()));
  return Best([&] {
    *x = e;
    *y = n;
    proj_trans_generic(op.get(), PJ_FWD, x->data(), sizeof(double), kPoints, y->data(),
                       sizeof(double), kPoints, nullptr, 0, 0, nullptr, 0, 0);
  });
}

// 0: met, 1: missed, 2: wrong.
int Reproject(const char* name, const char* source, const char* plain_target) {
  std::string error;
  const auto crs = geo::Crs::Create(source, &error);
  const auto to = crs ? geo::ToWgs84::Create(*crs, &error) : std::nullopt;
  if (!to) {
    std::printf("%s: %s\n", name, error.c_str());
    return 2;
  }
  std::vector<double> e, n, lon(kPoints), lat(kPoints), x, y;
  MakeGrid(&e, &n);
  geo::Wgs84Result result;
  const double ours = Best([&] { result = to->Transform(e, n, lon, lat); });
  const double plain = PlainProj(source, plain_target, *crs, e, n, &x, &y);
  for (std::size_t i = 0; i < kPoints; i += 997) {
    if (std::abs(lon[i] - x[i]) > 1e-9 || std::abs(lat[i] - y[i]) > 1e-9) {
      std::printf("%s: point %zu differs: %.9f %.9f against %.9f %.9f\n", name, i, lon[i], lat[i],
                  x[i], y[i]);
      return 2;
    }
  }
  if (!result.issues.empty()) {
    std::printf("%s: %zu points reported, wanted none\n", name, result.issues.size());
    return 2;
  }
  const double ratio = plain / ours;
  std::printf("%s: %.3f s (ToWgs84) against %.3f s (proj_trans_generic), ballpark %d\n", name, ours,
              plain, result.ballpark);
  std::printf("BENCH geo_%s_points/s %.0f %.0f %.2f >=0.5\n", name, kPoints / ours, kPoints / plain,
              ratio);
  return ratio >= 0.5 ? 0 : 1;
}

int WriteFormats() {
  std::vector<survey::Point> points(kWritten);
  std::vector<double> e(kWritten), n(kWritten), lon(kWritten), lat(kWritten);
  for (std::size_t i = 0; i < kWritten; ++i) {
    points[i].name = std::string("P").append(std::to_string(i + 1));
    points[i].code = i % 3 ? "" : "JD";
    points[i].e = e[i] = 440000 + static_cast<double>(i % 300) * 20.0;
    points[i].n = n[i] = 4410000 + static_cast<double>(i / 300) * 20.0;
    points[i].h = 50 + static_cast<double>(i % 100) * 0.01;
    points[i].line = static_cast<long>(i + 1);
    lon[i] = 116 + static_cast<double>(i % 300) * 2e-4;
    lat[i] = 39.8 + static_cast<double>(i / 300) * 2e-4;
  }
  const char* dir = std::getenv("TMPDIR");
  const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/tevra-geo-bench-" +
                           std::to_string(getpid());
  struct Format {
    const char* name;
    const char* driver;
    const char* extension;
    const char* crs;
    bool lonlat;
  };
  const Format formats[] = {{"gpkg", "GPKG", ".gpkg", "EPSG:4548", false},
                            {"shp", "ESRI Shapefile", ".shp", "EPSG:4548", false},
                            {"kml", "KML", ".kml", "EPSG:4326", true},
                            {"geojson", "GeoJSON", ".geojson", "EPSG:4326", true}};
  int status = 0;
  for (const Format& f : formats) {
    const std::string path = base + f.extension;
    geo::GisResult result;
    const auto start = std::chrono::steady_clock::now();
    result = geo::WriteGis(path, points, f.lonlat ? lon : e, f.lonlat ? lat : n, {f.driver, f.crs});
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    for (const char* extension :
         {".gpkg", ".shp", ".shx", ".dbf", ".prj", ".cpg", ".kml", ".geojson"}) {
      std::filesystem::remove(base + extension);
    }
    if (!result.ok) {
      std::printf("%s: %s\n", f.name, result.error.c_str());
      status = 2;
      continue;
    }
    std::printf("BENCH geo_write_%s_100k_points_s %.3f - - -\n", f.name, seconds);
  }
  return status;
}

}  // namespace

int main() {
  int status = 0;
  status = std::max(status, Reproject("cgcs2000", "EPSG:4548", "EPSG:4490"));
  status = std::max(status, Reproject("beijing1954", "EPSG:2436", "EPSG:4326"));
  status = std::max(status, WriteFormats());
  return status;
}
