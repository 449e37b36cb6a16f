// GeoJSON: a FeatureCollection of Point features in the shape RFC 7946 gives, but in the
// data's own grid coordinates (a surveyor's grid is not WGS 84, and reprojecting needs
// the zone, which no instrument file states). JSON is UTF-8: names and codes that are
// not UTF-8 are read as GBK, the code page of the instruments this program serves.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <set>

#include "survey/unicode_text.h"
#include "survey/writers/fixed_text.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

double Rounded(double value) { return std::round(value * 1e4) / 1e4 + 0.0; }

// The name or code as JSON text; a text that lost bytes warns once, at its first point.
class Texts {
 public:
  explicit Texts(Warnings& warnings) : warnings_(warnings) {}
  QString Of(const std::string& bytes, WarningKind kind, long line) {
    bool replaced = false;
    QString text = UnicodeText(bytes, &replaced);
    if (replaced && warned_.insert({kind == WarningKind::CodeReplaced, bytes}).second)
      warnings_.push_back({kind, line, bytes});
    return text;
  }

 private:
  Warnings& warnings_;
  std::set<std::pair<bool, std::string>> warned_;  // (a code?, its bytes)
};

}  // namespace

WriteResult WriteGeoJson(std::span<const Point> points, const WriteContext& /*context*/) {
  WriteResult result;
  for (const Point& p : points) {
    if (const auto reason = ValueMisfit(p)) result.misfits.push_back({p.line, p.name, *reason});
  }
  if (!result.misfits.empty()) return result;
  Texts texts(result.warnings);
  QJsonArray features;
  for (const Point& p : points) {
    QJsonArray coordinates{Rounded(p.e), Rounded(p.n)};
    if (p.h) coordinates.append(Rounded(*p.h));
    const QJsonObject geometry{{"type", "Point"}, {"coordinates", coordinates}};
    const QJsonObject properties{{"name", texts.Of(p.name, WarningKind::NameReplaced, p.line)},
                                 {"code", texts.Of(p.code, WarningKind::CodeReplaced, p.line)},
                                 {"kind", KindCode(p.kind)},
                                 {"line", static_cast<qint64>(p.line)}};
    features.append(
        QJsonObject{{"type", "Feature"}, {"geometry", geometry}, {"properties", properties}});
  }
  const QJsonObject collection{{"type", "FeatureCollection"}, {"features", features}};
  // JSON escapes line breaks inside strings, so every LF here ends a line.
  const QByteArray json =
      QJsonDocument(collection).toJson(QJsonDocument::Indented).replace("\n", "\r\n");
  result.bytes.assign(json.constData(), static_cast<std::size_t>(json.size()));
  return result;
}

}  // namespace survey
