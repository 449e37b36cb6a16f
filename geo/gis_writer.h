#pragma once
// One writer for every GIS format GDAL/OGR writes, chosen by GDAL's driver name: "GPKG",
// "ESRI Shapefile", "KML", "GeoJSON". Each point is a feature with the fields name, code,
// kind ("ST", "PT", "PO"), H (null where unknown) and line, texts in UTF-8; a PointZ with
// Z = H where every point has a height, else a 2-D point. Coordinates are handed over
// already transformed and in the order written (easting, northing or longitude, latitude):
// every spatial reference here uses the traditional GIS order and nothing is reprojected.
//
// KML (through GDAL's LIBKML driver where it has one): a placemark per point named after
// it, its code, kind and height in the description, a style per kind, clamped to the
// ground. GeoJSON with a CRS follows RFC 7946: longitude and latitude in WGS 84 to 9
// decimals, two dimensions, the height only as the property H. KML and GeoJSON with a CRS
// need that CRS to be WGS 84.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "survey/point.h"

namespace geo {

struct GisOutput {
  std::string driver;  // GDAL's name
  // The CRS of the coordinates handed over, as PROJ or GDAL take one ("EPSG:4548", a PROJ
  // string, WKT); empty: none (a local grid).
  std::string crs;
};

struct GisResult {
  bool ok = false;
  std::string error;  // when not ok: why, in English; nothing was written
  // Points whose name or code had bytes that are neither UTF-8 nor GBK (each such byte is
  // U+FFFD in the file).
  std::vector<std::size_t> replaced_text;
};

// Writes points[i] at (x[i], y[i]) to path (bytes, as the file system takes them; a
// shapefile's path ends in .shp). The file appears complete or not at all.
GisResult WriteGis(const std::string& path, std::span<const survey::Point> points,
                   std::span<const double> x, std::span<const double> y,
                   const GisOutput& output);

}  // namespace geo
