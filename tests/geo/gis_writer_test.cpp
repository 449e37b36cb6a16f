/*
 * Writes survey points through geo::WriteGis into GeoPackage, Shapefile, GeoJSON and KML files,
 * then reads each back through GDAL's OGR. The read-back checks the name, code, kind, H and line
 * fields, the point geometry and the layer's CRS. The caller hands over coordinates already in the
 * output CRS, in parallel x and y vectors, with index i belonging to point i. WriteGis reports ok,
 * an error text and the indices of points whose text had to be repaired. Failed writes must leave
 * an existing file as it was and no other file in the folder.
 */
#include "geo/gis_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <gtest/gtest.h>

namespace {

using survey::Point;
using survey::PointKind;

// Builds a fully set Point in one expression; the comma operator runs the assignments left to
// right as one statement.
Point P(const char* name, const char* code, double e, double n, std::optional<double> h, long line,
        PointKind kind) {
  Point p;
  p.name = name, p.code = code, p.e = e, p.n = n, p.h = h, p.line = line, p.kind = kind;
  return p;
}

// "\xBF\xD8\xD6\xC6" is 控制 and "\xB5\xE3" 点 in GBK; "树" is already UTF-8.
const std::vector<Point> kPoints = {
    P("K1", "\xBF\xD8\xD6\xC6", 448000.125, 4418000.25, 50.5, 3, PointKind::Station),
    P("\xB5\xE3"
      "2",
      "\xE6\xA0\x91", 448010.5, 4418020.75, 51.25, 7, PointKind::Observation),
    P("P3", "", 448020, 4418040, 49, 9, PointKind::Coordinate)};

struct Written {
  std::vector<double> x, y;
};
// Passes each point's grid easting and northing through unchanged, for outputs whose CRS is the
// grid CRS itself.
Written Coordinates(const std::vector<Point>& points) {
  Written w;
  for (const Point& p : points) w.x.push_back(p.e), w.y.push_back(p.n);
  return w;
}

// Lets unique_ptr release a dataset through GDALClose, so each read-back file is closed when its
// Dataset leaves scope.
struct DatasetCloser {
  void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

Dataset Open(const std::string& path) {
  return Dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

// An unreadable file gives an empty string, so a missing output fails the find checks instead of
// throwing.
std::string Slurp(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Rewinds the layer first so the features come from the start; each returned feature belongs to
// the caller and is freed by its unique_ptr, and the loop stops at the first null.
std::vector<std::unique_ptr<OGRFeature>> Features(OGRLayer* layer) {
  std::vector<std::unique_ptr<OGRFeature>> features;
  layer->ResetReading();
  while (OGRFeature* feature = layer->GetNextFeature()) features.emplace_back(feature);
  return features;
}

// Only the file itself and its companions: nothing temporary is left beside it.
QStringList Files(const QTemporaryDir& dir) {
  // Hidden is included so a leftover dot-file counts; names are sorted so whole lists can be
  // compared directly.
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Every format read back through OGR: the fields, their UTF-8 texts, Z = H.
TEST(WriteGis, EachFormatReadsBackThroughOgr) {
  struct Case {
    const char* driver;
    const char* file;
    const char* crs;
  };
  const Case cases[] = {{"GPKG", "points.gpkg", "EPSG:4548"},
                        {"ESRI Shapefile", "points.shp", "EPSG:4548"},
                        {"GeoJSON", "points.geojson", ""},
                        {"KML", "points.kml", "EPSG:4326"}};
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(c.file).toStdString();
    // Only KML gets longitudes and latitudes, since its CRS is EPSG:4326; the others get the grid
    // values, in EPSG:4548 or with no CRS.
    const bool lonlat = std::string(c.driver) == "KML";
    const Written w = lonlat ? Written{{116.39, 116.40, 116.41}, {39.89, 39.90, 39.91}}
                             : Coordinates(kPoints);
    const geo::GisResult result = geo::WriteGis(path, kPoints, w.x, w.y, {c.driver, c.crs});
    ASSERT_TRUE(result.ok) << c.driver << ": " << result.error;
    // No text here needs repair, because both the GBK and the UTF-8 texts convert.
    EXPECT_TRUE(result.replaced_text.empty());
    const Dataset read = Open(path);
    ASSERT_TRUE(read) << c.driver;
    OGRLayer* layer = read->GetLayer(0);
    ASSERT_TRUE(layer);
    const auto features = Features(layer);
    ASSERT_EQ(features.size(), 3u) << c.driver;
    const OGRFeature* second = features[1].get();
    ASSERT_TRUE(second) << c.driver;
    // The GBK name arrives as UTF-8 in every format.
    EXPECT_STREQ(second->GetFieldAsString("name"), "点2") << c.driver;
    if (std::string(c.driver) != "KML") {  // KML keeps the code in its extended data
      EXPECT_STREQ(second->GetFieldAsString("code"), "树") << c.driver;
    }
    // An Observation point is written with the kind text PO.
    EXPECT_STREQ(second->GetFieldAsString("kind"), "PO") << c.driver;
    EXPECT_DOUBLE_EQ(second->GetFieldAsDouble("H"), 51.25) << c.driver;
    EXPECT_EQ(second->GetFieldAsInteger("line"), 7) << c.driver;
    const OGRPoint* point = second->GetGeometryRef()->toPoint();
    EXPECT_TRUE(point->Is3D()) << c.driver;
    EXPECT_DOUBLE_EQ(point->getX(), w.x[1]) << c.driver;
    EXPECT_DOUBLE_EQ(point->getY(), w.y[1]) << c.driver;
    EXPECT_DOUBLE_EQ(point->getZ(), 51.25) << c.driver;
    // (A GeoJSON file without a CRS reads back as WGS 84, RFC 7946's only one.)
    if (*c.crs) {
      ASSERT_TRUE(layer->GetSpatialRef()) << c.driver;
    }
    // Only the projected cases are checked by name; the KML case is geographic.
    if (*c.crs && !lonlat) {
      EXPECT_NE(std::string(layer->GetSpatialRef()->GetName()).find("117E"), std::string::npos);
    }
    const QStringList files = Files(dir);
    for (const QString& name : files) EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
  }
}

TEST(WriteGis, TwoDimensionalWithHNullWhereAHeightIsUnknown) {
  std::vector<Point> points = kPoints;
  // Dropping the third height makes every feature two-dimensional, not just that one, while H is
  // null only for the third.
  points[2].h.reset();
  const Written w = Coordinates(points);
  for (const char* driver : {"GPKG", "ESRI Shapefile"}) {
    QTemporaryDir dir;
    // The driver, not the extension, picks the format: the GPKG case writes to "flat.shp.gpkg".
    const std::string path = dir.filePath("flat.shp").toStdString() +
                             (driver[0] == 'G' ? ".gpkg" : "");
    ASSERT_TRUE(geo::WriteGis(path, points, w.x, w.y, {driver, ""}).ok) << driver;
    const Dataset read = Open(path);
    ASSERT_TRUE(read) << driver;
    const auto features = Features(read->GetLayer(0));
    ASSERT_EQ(features.size(), 3u);
    for (const auto& feature : features) {
      EXPECT_FALSE(feature->GetGeometryRef()->Is3D()) << driver;
    }
    EXPECT_TRUE(features[0]->IsFieldSetAndNotNull(features[0]->GetFieldIndex("H")));
    EXPECT_FALSE(features[2]->IsFieldSetAndNotNull(features[2]->GetFieldIndex("H"))) << driver;
  }
}

// Longitude and latitude as handed over (cs2cs -d 9 EPSG:4548 EPSG:4326 for the first point:
// 39.894572537 116.391992977), written to 9 decimals in two dimensions, the height only as H.
TEST(WriteGis, GeoJsonWithACrsFollowsRfc7946) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("wgs84.geojson").toStdString();
  const std::vector<Point> one(kPoints.begin(), kPoints.begin() + 1);
  // These carry more decimals than are written, so the file shows them rounded to 9:
  // 116.3919929771234 becomes 116.391992977.
  const std::vector<double> lon = {116.3919929771234}, lat = {39.8945725374321};
  const geo::GisResult result = geo::WriteGis(path, one, lon, lat, {"GeoJSON", "EPSG:4326"});
  ASSERT_TRUE(result.ok) << result.error;
  const std::string text = Slurp(path);
  EXPECT_NE(text.find("[ 116.391992977, 39.894572537 ]"), std::string::npos) << text;
  // The file has no crs member, and the height appears only as the H property, with no Z in the
  // coordinates.
  EXPECT_EQ(text.find("\"crs\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"H\": 50.5"), std::string::npos) << text;
  const Dataset read = Open(path);
  ASSERT_TRUE(read);
  const auto features = Features(read->GetLayer(0));
  ASSERT_EQ(features.size(), 1u);
  EXPECT_FALSE(features[0]->GetGeometryRef()->Is3D());
  // Grid values are not longitudes: GDAL would reproject them, which is PROJ's job here.
  const geo::GisResult grid = geo::WriteGis(dir.filePath("grid.geojson").toStdString(), one,
                                            std::vector<double>{448000},
                                            std::vector<double>{4418000}, {"GeoJSON", "EPSG:4548"});
  // Grid values with a projected CRS are refused for GeoJSON, and the error names WGS 84.
  EXPECT_FALSE(grid.ok);
  EXPECT_NE(grid.error.find("WGS 84"), std::string::npos) << grid.error;
  // The refused write leaves no file behind.
  EXPECT_EQ(Files(dir), QStringList{"wgs84.geojson"});
}

TEST(WriteGis, KmlPlacemarksStyledByKindAndClampedToTheGround) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("map.kml").toStdString();
  const std::vector<double> lon = {116.39, 116.40, 116.41}, lat = {39.89, 39.90, 39.91};
  ASSERT_TRUE(geo::WriteGis(path, kPoints, lon, lat, {"KML", "EPSG:4326"}).ok);
  const std::string text = Slurp(path);
  // There is one style per kind, and each placemark refers to its own; the description leaves out
  // the code when it is empty, as for P3, and prints H with four decimals.
  for (const char* part : {"<Style id=\"ST\">", "<Style id=\"PT\">", "<Style id=\"PO\">",
                           "<styleUrl>#ST</styleUrl>", "<styleUrl>#PO</styleUrl>",
                           "<name>K1</name>", "<description>code: 控制, kind: ST, H: 50.5000",
                           "<description>kind: PT, H: 49.0000</description>",
                           "<altitudeMode>clampToGround</altitudeMode>"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
  // KML without a CRS is refused, and again nothing is left beside the good file.
  const geo::GisResult grid = geo::WriteGis(dir.filePath("grid.kml").toStdString(), kPoints, lon,
                                            lat, {"KML", ""});
  EXPECT_FALSE(grid.ok);
  EXPECT_EQ(Files(dir), QStringList{"map.kml"});
}

// A new shapefile over an old one: the old .prj (and spatial indexes) would describe the
// new data wrongly, so they go.
TEST(WriteGis, ShapefileLeavesNoCompanionOfTheOldOne) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("job.shp").toStdString();
  const Written w = Coordinates(kPoints);
  ASSERT_TRUE(geo::WriteGis(path, kPoints, w.x, w.y, {"ESRI Shapefile", "EPSG:4548"}).ok);
  EXPECT_NE(Slurp(dir.filePath("job.prj").toStdString()).find("117E"), std::string::npos);
  // Empty spatial index files are put beside the first shapefile.
  for (const char* extension : {"qix", "sbn", "sbx"}) {
    QFile stale(dir.filePath(QString("job.") + extension));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  const std::vector<Point> two(kPoints.begin(), kPoints.begin() + 2);
  const Written w2 = Coordinates(two);
  // The second write has no CRS, so the old .prj no longer fits it.
  ASSERT_TRUE(geo::WriteGis(path, two, w2.x, w2.y, {"ESRI Shapefile", ""}).ok);
  // Only the four files of the new write remain: the .prj and the three index files are gone, and
  // a .cpg is written.
  EXPECT_EQ(Files(dir), (QStringList{"job.cpg", "job.dbf", "job.shp", "job.shx"}));
  EXPECT_EQ(Slurp(dir.filePath("job.cpg").toStdString()).substr(0, 5), "UTF-8");
  const Dataset read = Open(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(Features(read->GetLayer(0)).size(), 2u);
  // With no .prj, the layer reads back without a CRS.
  EXPECT_FALSE(read->GetLayer(0)->GetSpatialRef());
}

TEST(WriteGis, AFailedWriteLeavesTheOldFileAndNothingElse) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("kept.gpkg").toStdString();
  {
    QFile old(QString::fromStdString(path));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  const Written w = Coordinates(kPoints);
  struct Case {
    std::string path;
    geo::GisOutput output;
  };
  // An unknown CRS code, an unknown driver and a folder that does not exist must each fail with an
  // error.
  const Case cases[] = {
      {path, {"GPKG", "EPSG:99999"}},
      {path, {"NoSuchDriver", ""}},
      {dir.filePath("missing/kept.gpkg").toStdString(), {"GPKG", ""}},
  };
  for (const Case& c : cases) {
    const geo::GisResult result = geo::WriteGis(c.path, kPoints, w.x, w.y, c.output);
    EXPECT_FALSE(result.ok) << c.output.driver;
    EXPECT_FALSE(result.error.empty());
  }
  // One x and one y value for three points is refused as well.
  const std::vector<double> short_x = {1};
  EXPECT_FALSE(geo::WriteGis(path, kPoints, short_x, short_x, {"GPKG", ""}).ok);
  // After all four failures the old file is unchanged and is the only file in the folder.
  EXPECT_EQ(Slurp(path), "old");
  EXPECT_EQ(Files(dir), QStringList{"kept.gpkg"});
}

TEST(WriteGis, BytesNeitherUtf8NorGbkBecomeReplacementsAndAreReported) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("odd.gpkg").toStdString();
  const std::vector<Point> points = {P("A\xFF", "", 1, 2, std::nullopt, 1, PointKind::Coordinate),
                                     P("B", "\xB5\xE3", 3, 4, std::nullopt, 2,
                                       PointKind::Coordinate),
                                     P("C", "x\x80", 5, 6, std::nullopt, 3, PointKind::Coordinate)};
  const Written w = Coordinates(points);
  const geo::GisResult result = geo::WriteGis(path, points, w.x, w.y, {"GPKG", ""});
  ASSERT_TRUE(result.ok) << result.error;
  // Points 0 and 2 hold bytes that decode neither way; point 1's GBK code converts, so it is not
  // listed.
  EXPECT_EQ(result.replaced_text, (std::vector<std::size_t>{0, 2}));
  const Dataset read = Open(path);
  ASSERT_TRUE(read);
  const auto features = Features(read->GetLayer(0));
  ASSERT_EQ(features.size(), 3u);
  // The bad byte becomes the UTF-8 replacement character U+FFFD, and the rest of the text is kept.
  EXPECT_STREQ(features[0]->GetFieldAsString("name"), "A\xEF\xBF\xBD");
  EXPECT_STREQ(features[1]->GetFieldAsString("code"), "点");
  EXPECT_STREQ(features[2]->GetFieldAsString("code"), "x\xEF\xBF\xBD");
}

}  // namespace
