/*
 * Holds the GDAL side of a GIS save, built into the loadable module whose single exported entry
 * checks the interface number and then runs WriteWithGdal. That function checks the coordinate
 * arrays, builds a Plan (driver, spatial reference, 2D or 3D, creation options), writes every
 * point into a temporary file beside the target and moves it into place. On any failure it removes
 * the temporary. QuietErrors covers the whole save, so GDAL's messages are kept for Failed to
 * quote instead of being printed.
 */
#include "geo/gis_writer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <type_traits>
#include <filesystem>
#include <memory>
#include <mutex>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "geo/gis_files.h"
#include "geo/gis_module.h"
#include "survey/unicode_text.h"

namespace geo {
namespace {

// GDAL's error handlers are per thread: its messages are kept for the result, not printed.
class QuietErrors {
 public:
  QuietErrors() {
    // Resets after pushing, so a message left over from earlier work is not quoted as this save's
    // reason.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
  }
  // Popping restores the thread's previous handler. Copying is deleted, so each push is matched by
  // exactly one pop.
  ~QuietErrors() { CPLPopErrorHandler(); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;
};

std::string Failed(const std::string& what) {
  const char* why = CPLGetLastErrorMsg();
  // Produces, for example, "cannot create dir/x.kml: <GDAL's message>", or the bare text when GDAL
  // has no message.
  return why && *why ? what + ": " + why : what;
}

// LIBKML writes typed extended data (<SchemaData>) in time that grows with the square of the
// number of placemarks; untyped <Data> elements keep a large job to seconds and read back
// through OGR as well.
class UntypedKmlData {
 public:
  explicit UntypedKmlData(bool on) : on_(on) {
    // The option is set per thread, so other threads' writes are unaffected. Setting it to nullptr
    // on destruction removes the override.
    if (on_) CPLSetThreadLocalConfigOption("LIBKML_USE_SIMPLEFIELD", "NO");
  }
  ~UntypedKmlData() {
    if (on_) CPLSetThreadLocalConfigOption("LIBKML_USE_SIMPLEFIELD", nullptr);
  }
  UntypedKmlData(const UntypedKmlData&) = delete;
  UntypedKmlData& operator=(const UntypedKmlData&) = delete;

 private:
  bool on_;
};

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// How one output is written: the driver, its options, the spatial reference and the shape.
struct Plan {
  GDALDriver* driver = nullptr;
  // kml is set for any KML output, while libkml is set only when the LIBKML driver was found and
  // chosen.
  bool kml = false;
  bool libkml = false;
  bool shapefile = false;
  // Set for GeoJSON written with a CRS, which is then WGS 84 longitude and latitude.
  bool rfc7946 = false;
  bool three_d = false;
  // Owned here; CreateLayer receives only the raw pointer.
  std::unique_ptr<OGRSpatialReference> srs;
  CPLStringList dataset_options, layer_options;
};

// Compares ignoring axis order, so EPSG:4326 (latitude first) and a longitude-first WGS 84 both
// pass.
bool IsWgs84(const OGRSpatialReference& srs) {
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  const char* const options[] = {"CRITERION=EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS",
                                 "IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES", nullptr};
  return srs.IsSame(&wgs84, options);
}

bool EveryPointHasAHeight(std::span<const survey::Point> points) {
  for (const survey::Point& p : points) {
    if (!p.h) return false;
  }
  // An empty set gives false, and one missing height makes the whole layer 2D.
  return !points.empty();
}

std::optional<Plan> MakePlan(std::span<const survey::Point> points, const GisOutput& output,
                             std::string* error) {
  static std::once_flag registered;
  // GDAL's drivers are registered once per process, whichever thread saves first.
  std::call_once(registered, [] { GDALAllRegister(); });
  Plan plan;
  plan.kml = output.driver == "KML";
  plan.shapefile = output.driver == "ESRI Shapefile";
  GDALDriverManager* drivers = GetGDALDriverManager();
  if (plan.kml && drivers->GetDriverByName("LIBKML")) {
    plan.driver = drivers->GetDriverByName("LIBKML");  // it writes styles; the KML driver not
    plan.libkml = true;
  } else {
    plan.driver = drivers->GetDriverByName(output.driver.c_str());
  }
  if (!plan.driver) {
    *error = "GDAL has no driver " + output.driver;
    return std::nullopt;
  }
  if (!output.crs.empty()) {
    plan.srs = std::make_unique<OGRSpatialReference>();
    // Accepts what GDAL takes as user input: "EPSG:4548", a PROJ string or WKT.
    if (plan.srs->SetFromUserInput(output.crs.c_str()) != OGRERR_NONE) {
      *error = Failed("GDAL does not take the coordinate system " + output.crs);
      return std::nullopt;
    }
    // Traditional order puts longitude or easting first, matching the x and y arrays.
    plan.srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  }
  const bool geojson = output.driver == "GeoJSON";
  // KML always needs WGS 84, even when no CRS is given. GeoJSON needs it only when a CRS is given;
  // without one it is written in grid values with no reference. For example, GeoJSON with
  // EPSG:4548 is refused, while EPSG:4326 is taken as RFC 7946.
  if ((plan.kml || (geojson && plan.srs)) && !(plan.srs && IsWgs84(*plan.srs))) {
    *error = output.driver + " takes WGS 84 longitude and latitude only";
    return std::nullopt;
  }
  plan.rfc7946 = geojson && plan.srs;
  // RFC 7946 output stays 2D; other outputs are 3D only when every point has a height.
  plan.three_d = !plan.rfc7946 && EveryPointHasAHeight(points);
  if (plan.rfc7946) {
    plan.layer_options.SetNameValue("RFC7946", "YES");
    plan.layer_options.SetNameValue("COORDINATE_PRECISION", "9");
  }
  // Declares the attribute encoding as UTF-8.
  if (plan.shapefile) plan.layer_options.SetNameValue("ENCODING", "UTF-8");
  // The plain KML driver is told which fields hold each placemark's name and description; LIBKML
  // is given altitude and style per feature instead.
  if (plan.kml && !plan.libkml) {
    plan.dataset_options.SetNameValue("NameField", "name");
    plan.dataset_options.SetNameValue("DescriptionField", "description");
    plan.dataset_options.SetNameValue("AltitudeMode", "clampToGround");
  }
  return plan;
}

// A style per kind of point, by the icons Google Earth offers.
void AddKindStyles(GDALDataset* dataset) {
  OGRStyleTable styles;
  const auto add = [&](const char* kind, const char* colour, const char* shape) {
    const std::string style = std::string("SYMBOL(c:") + colour +
                              ",id:\"http://maps.google.com/mapfiles/kml/shapes/" + shape +
                              ".png\")";
    // Each style is keyed by a kind code, and WriteFeature refers to it as "@" followed by that
    // code.
    styles.AddStyle(kind, style.c_str());
  };
  add("ST", "#FF0000FF", "triangle");
  add("PT", "#0000FFFF", "square");
  add("PO", "#FFFF00FF", "placemark_circle");
  dataset->SetStyleTable(&styles);
}

bool AddFields(OGRLayer* layer, const Plan& plan) {
  struct Field {
    const char* name;
    OGRFieldType type;
  };
  // These names must match the ones WriteFeature sets. The first field that cannot be created
  // stops the whole layer.
  std::vector<Field> fields = {{"name", OFTString},
                               {"code", OFTString},
                               {"kind", OFTString},
                               {"H", OFTReal},
                               {"line", OFTInteger}};
  if (plan.kml) fields.push_back({"description", OFTString});
  if (plan.libkml) fields.push_back({"altitudeMode", OFTString});
  for (const Field& field : fields) {
    OGRFieldDefn definition(field.name, field.type);
    if (layer->CreateField(&definition) != OGRERR_NONE) return false;
  }
  return true;
}

std::string Description(const std::string& code, const survey::Point& p) {
  // For code "J1", kind ST and height 12.3, this gives "code: J1, kind: ST, H: 12.3000". An empty
  // code drops its part.
  std::string text = code.empty() ? std::string() : "code: " + code + ", ";
  text += std::string("kind: ") + survey::KindCode(p.kind);
  if (p.h) {
    char height[48];
    std::snprintf(height, sizeof height, "%.4f", *p.h);
    text += std::string(", H: ") + height;
  }
  return text;
}

bool WriteFeature(OGRLayer* layer, const Plan& plan, const survey::Point& p, double x, double y,
                  bool* replaced) {
  OGRFeature feature(layer->GetLayerDefn());
  bool nameReplaced = false, codeReplaced = false;
  const std::string name = survey::UnicodeText(p.name, &nameReplaced).toStdString();
  const std::string code = survey::UnicodeText(p.code, &codeReplaced).toStdString();
  *replaced = nameReplaced || codeReplaced;
  feature.SetField("name", name.c_str());
  feature.SetField("code", code.c_str());
  feature.SetField("kind", survey::KindCode(p.kind));
  if (p.h) {
    feature.SetField("H", *p.h);
  } else {
    // Null rather than 0, so that a missing height stays distinguishable from a height of zero.
    feature.SetFieldNull(feature.GetFieldIndex("H"));
  }
  // The line number is capped at INT32_MAX, because the field is a 32-bit integer.
  feature.SetField("line", static_cast<int>(std::min<long>(p.line, INT32_MAX)));
  if (plan.kml) {
    feature.SetField("description", Description(code, p).c_str());
    if (plan.libkml) {
      feature.SetField("altitudeMode", "clampToGround");
      feature.SetStyleString((std::string("@") + survey::KindCode(p.kind)).c_str());
    }
  }
  // three_d is set only when every point has a height, so *p.h holds a value here.
  OGRPoint point = plan.three_d ? OGRPoint(x, y, *p.h) : OGRPoint(x, y);
  feature.SetGeometry(&point);
  return layer->CreateFeature(&feature) == OGRERR_NONE;
}

// Everything into the file at temp; false with the reason.
bool WriteDataset(const std::string& temp, const std::string& layer_name,
                  std::span<const survey::Point> points, std::span<const double> x,
                  std::span<const double> y, Plan& plan, GisResult* result) {
  // Held until the function returns, which covers the close, where LIBKML writes the file.
  const UntypedKmlData untyped(plan.libkml);
  // Zero raster sizes and GDT_Unknown make a vector-only dataset.
  DatasetPtr dataset(
      plan.driver->Create(temp.c_str(), 0, 0, 0, GDT_Unknown, plan.dataset_options.List()));
  if (!dataset) {
    result->error = Failed("cannot create " + temp);
    return false;
  }
  if (plan.libkml) AddKindStyles(dataset.get());
  // Uses the 2.5D point type when heights go into the geometry.
  OGRLayer* layer = dataset->CreateLayer(layer_name.c_str(), plan.srs.get(),
                                         plan.three_d ? wkbPoint25D : wkbPoint,
                                         plan.layer_options.List());
  if (!layer || !AddFields(layer, plan)) {
    result->error = Failed("cannot make the layer");
    return false;
  }
  // Writing falls back to no transaction when the driver offers none; that is not an error.
  const bool transaction = dataset->StartTransaction() == OGRERR_NONE;
  for (std::size_t i = 0; i < points.size(); ++i) {
    bool replaced = false;
    // The caller has already checked that x and y are as long as points.
    if (!WriteFeature(layer, plan, points[i], x[i], y[i], &replaced)) {
      result->error = Failed("cannot write point " + std::to_string(i + 1));
      return false;
    }
    // Stores zero-based indexes, while the error message above counts points from 1.
    if (replaced) result->replaced_text.push_back(i);
  }
  if (transaction && dataset->CommitTransaction() != OGRERR_NONE) {
    result->error = Failed("cannot finish " + temp);
    return false;
  }
  // Resetting first means that only messages raised while closing are judged below.
  CPLErrorReset();
  dataset.reset();  // closing writes what the driver kept back
  // The close gives no return value here, so failure is read from GDAL's last error type.
  if (CPLGetLastErrorType() >= CE_Failure) {
    result->error = Failed("cannot finish " + temp);
    return false;
  }
  return true;
}

GisResult WriteWithGdal(const std::string& path, std::span<const survey::Point> points,
                        std::span<const double> x, std::span<const double> y,
                        const GisOutput& output) {
  // Covers the whole save, including the rename into place.
  QuietErrors quiet;
  GisResult result;
  if (x.size() != points.size() || y.size() != points.size()) {
    result.error = "a coordinate pair is needed for every point";
    return result;
  }
  std::optional<Plan> plan = MakePlan(points, output, &result.error);
  if (!plan) return result;
  const std::string temp = TemporaryBeside(path);
  // The layer is named after the target's stem, so "dir/points.kml" gives "points".
  const std::string layer_name = std::filesystem::path(path).stem().string();
  if (!WriteDataset(temp, layer_name, points, x, y, *plan, &result) ||
      !MoveIntoPlace(temp, path, plan->shapefile, &result.error)) {
    RemoveTemporary(temp, plan->shapefile);
    // Cleared because nothing was saved, so no point's text is reported.
    result.replaced_text.clear();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace
}  // namespace geo

// The module's one visible symbol (it is built with hidden visibility).
extern "C" __attribute__((visibility("default"))) bool tevra_gis_write(
    int interface, const geo::GisRequest& request, geo::GisResult& result) {
  // A mismatch leaves the result untouched and returns false, and the loader then reports a
  // version mismatch.
  if (interface != geo::kGisInterface) return false;
  result = geo::WriteWithGdal(*request.path, request.points, request.x, request.y, *request.output);
  return true;
}
// Keeps the exported signature identical to the pointer type the loader casts dlsym's result to.
static_assert(std::is_same_v<decltype(&tevra_gis_write), geo::GisEntry>);
