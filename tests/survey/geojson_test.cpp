/*
 * Checks the GeoJSON writer by parsing its output with Qt's JSON parser and comparing each
 * feature's geometry and properties with the points given. Coordinates come back rounded to four
 * decimals, and a point without a height gets only two coordinates. Names and codes arrive as
 * Unicode whether they were given in UTF-8 or GBK. Bytes that fit neither become U+FFFD, and each
 * replacement is reported as a warning carrying the point's line and its original bytes.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "survey/writers/writers.h"

namespace survey {
namespace {

// Read back with Qt's JSON parser: the shape, the rounding, 2-D points, and names in
// UTF-8, GBK and neither.
TEST(GeoJsonWriter, RoundTripThroughQJson) {
  std::vector<Point> points(4);
  // Aggregate order is name, code, E, N, H, line, kind.
  points[0] = {"P1",        "FENCE", 1087.02746857,         1912.97253143,
               59.43624612, 10,      PointKind::Observation};
  // An easting of -0.00001 rounds to zero at four decimals, and the test expects it written
  // without a minus sign.
  points[1] = {
      "\xb5\xe3"
      "1",
      "",
      -0.00001,
      2936912.0071,
      std::nullopt,
      11,
      PointKind::Coordinate};
  points[2] = {
      "\xe7\x82\xb9"
      "2",
      "\xb5\xc0\xc2\xb7",
      1,
      2,
      3,
      12,
      PointKind::Station};  // UTF-8 点2, GBK 道路
  // 0xFF can start neither a UTF-8 nor a GBK character, so this name is expected to lose that
  // byte.
  points[3] = {"Q\xff", "", 1, 2, 3, 13, PointKind::Observation};
  const WriteResult w = WriteGeoJson(points, {});
  ASSERT_TRUE(w.misfits.empty());
  // Lines end in CRLF.
  EXPECT_NE(w.bytes.find("\r\n"), std::string::npos);

  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(w.bytes), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonObject root = doc.object();
  EXPECT_EQ(root["type"].toString(), "FeatureCollection");
  const QJsonArray features = root["features"].toArray();
  ASSERT_EQ(features.size(), 4);

  const QJsonObject first = features[0].toObject();
  EXPECT_EQ(first["type"].toString(), "Feature");
  EXPECT_EQ(first["geometry"]["type"].toString(), "Point");
  const QJsonArray c0 = first["geometry"]["coordinates"].toArray();
  ASSERT_EQ(c0.size(), 3);
  // Exact equality holds because the writer prints four decimals: 1087.02746857 becomes 1087.0275
  // and 59.43624612 becomes 59.4362, and the parser yields the same double as the literal.
  EXPECT_EQ(c0[0].toDouble(), 1087.0275);
  EXPECT_EQ(c0[1].toDouble(), 1912.9725);
  EXPECT_EQ(c0[2].toDouble(), 59.4362);
  EXPECT_EQ(first["properties"]["name"].toString(), "P1");
  EXPECT_EQ(first["properties"]["code"].toString(), "FENCE");
  // Observation is written as PO, Coordinate as PT and Station as ST.
  EXPECT_EQ(first["properties"]["kind"].toString(), "PO");
  EXPECT_EQ(first["properties"]["line"].toInteger(), 10);

  const QJsonObject second = features[1].toObject();
  const QJsonArray c1 = second["geometry"]["coordinates"].toArray();
  ASSERT_EQ(c1.size(), 2);  // no height: [E, N]
  EXPECT_EQ(c1[0].toDouble(), 0);
  // A written "-0" would parse to negative zero, which still equals 0, so only signbit catches it.
  EXPECT_FALSE(std::signbit(c1[0].toDouble()));
  EXPECT_EQ(c1[1].toDouble(), 2936912.0071);
  EXPECT_EQ(second["properties"]["name"].toString(), QString::fromUtf8("\xe7\x82\xb9"
                                                                       "1"));
  EXPECT_EQ(second["properties"]["code"].toString(), "");
  EXPECT_EQ(second["properties"]["kind"].toString(), "PT");

  const QJsonObject third = features[2].toObject();
  EXPECT_EQ(third["properties"]["name"].toString(), QString::fromUtf8("\xe7\x82\xb9"
                                                                      "2"));
  EXPECT_EQ(third["properties"]["code"].toString(), QString::fromUtf8("\xe9\x81\x93\xe8\xb7\xaf"));
  EXPECT_EQ(third["properties"]["kind"].toString(), "ST");

  const QJsonObject fourth = features[3].toObject();
  // The explicit length 4 covers Q plus the three UTF-8 bytes of U+FFFD.
  EXPECT_EQ(fourth["properties"]["name"].toString(), QString::fromUtf8("Q\xef\xbf\xbd", 4));
  // GBK read as GBK is no change; the byte that became U+FFFD is said on its line.
  ASSERT_EQ(w.warnings.size(), 1u);
  EXPECT_EQ(w.warnings[0].kind, WarningKind::NameReplaced);
  EXPECT_EQ(w.warnings[0].line, 13);
  EXPECT_EQ(w.warnings[0].text, "Q\xff");
}

// Codes lose bytes under the same rule and say so apart from names, once per code.
TEST(GeoJsonWriter, EveryCodeThatLosesBytesIsSaid) {
  std::vector<Point> points(3);
  points[0] = {"A", "\x80x", 1, 2, 3, 4, PointKind::Observation};
  points[1] = {"B", "\x80x", 1, 2, 3, 5, PointKind::Observation};
  points[2] = {"C\xfe", "\xfe", 1, 2, 3, 6, PointKind::Observation};
  const WriteResult w = WriteGeoJson(points, {});
  ASSERT_EQ(w.warnings.size(), 3u);
  EXPECT_EQ(w.warnings[0].kind, WarningKind::CodeReplaced);
  EXPECT_EQ(w.warnings[0].line, 4);
  EXPECT_EQ(w.warnings[1].kind, WarningKind::NameReplaced);
  EXPECT_EQ(w.warnings[1].line, 6);
  EXPECT_EQ(w.warnings[2].kind, WarningKind::CodeReplaced);
  EXPECT_EQ(w.warnings[2].text, "\xfe");
}

}  // namespace
}  // namespace survey
