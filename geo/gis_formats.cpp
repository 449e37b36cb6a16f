/*
 * Holds the GIS format table, in the order the formats are offered. GisFormats hands out the whole
 * table, and FindGisFormat looks a row up by its name.
 */
#include "geo/gis_formats.h"

namespace geo {
namespace {

// Fields go name, description, label, extensions, driver, traits. latlon's empty driver means it
// is written without GDAL. Under geojson's "geojson json", a .json name also chooses it. Only
// geojson serves only with a CRS.
constexpr GisFormat kGisFormats[] = {
    {"gpkg", "GeoPackage (grid values, with the CRS when given)", "GeoPackage 地理数据包", "gpkg",
     "GPKG", 0},
    {"shp", "ESRI Shapefile with .prj and .cpg (grid values, with the CRS when given)",
     "ESRI Shapefile", "shp", "ESRI Shapefile", 0},
    {"kml", "KML 2.2 for Google Earth (WGS 84; needs --crs)", "KML (Google 地球)", "kml", "KML",
     kNeedsCrs | kToStdout | kLonLat},
    {"latlon", "TEVRA points CSV with lat,lon in WGS 84 degrees (needs --crs)", "TEVRA 经纬度 CSV",
     "csv", "", kNeedsCrs | kToStdout | kLonLat},
    {"geojson", "GeoJSON RFC 7946 in WGS 84 longitude and latitude (with --crs)",
     "GeoJSON (WGS 84 经纬度)", "geojson json", "GeoJSON",
     kNeedsCrs | kToStdout | kLonLat | kOnlyWithCrs},
};

}  // namespace

std::span<const GisFormat> GisFormats() { return kGisFormats; }

const GisFormat* FindGisFormat(std::string_view name) {
  // A linear scan. A name with no GIS row, such as a plain survey format, gives nullptr.
  for (const GisFormat& format : kGisFormats)
    if (format.name == name) return &format;
  return nullptr;
}

}  // namespace geo
