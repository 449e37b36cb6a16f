#pragma once
// What passes between WriteGis (gis_loader.cpp) and the module that holds GDAL
// (gis_writer.cpp, built as libtevra-gis.so). GDAL and the eighty-odd libraries it brings
// take a fifth of a second to load and relocate, which every start of the window and of
// tevra-survey paid although only writing a GIS file needs them; the module is loaded
// the first time one is written.
#include <span>
#include <string>

#include "geo/gis_writer.h"
#include "survey/point.h"

namespace geo {

struct GisRequest {
  const std::string* path = nullptr;
  std::span<const survey::Point> points;
  std::span<const double> x;
  std::span<const double> y;
  const GisOutput* output = nullptr;
};

// Changes whenever GisRequest, GisOutput or GisResult changes shape: a module of another
// build answers false and is not used.
inline constexpr int kGisInterface = 1;
inline constexpr char kGisEntryName[] = "tevra_gis_write";
using GisEntry = bool (*)(int interface, const GisRequest& request, GisResult& result);

}  // namespace geo
