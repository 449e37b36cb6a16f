// LandXML 1.x survey data, the one XML format: read with QXmlStreamReader (any namespace
// prefix), its texts kept as GBK bytes like every other format's names. Coordinates are
// "northing easting elevation" by the schema, but some writers put easting first: the
// first shot that carries the instrument's coordinates decides, and a file read swapped
// says so once.
#include <QByteArray>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <string>
#include <vector>

#include "survey/angle.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

struct Element {
  enum Kind { CgPoint, Setup, Shot } kind = CgPoint;
  long line = 0;
  std::string name;  // point name, station name, or target name
  std::string code;
  QString coordinates;  // the element's (or its child point's) text
  std::string pntRef;
  // Setup
  std::optional<double> instrumentHeight;
  std::optional<double> orientation;
  // Shot
  std::optional<double> hz, azimuth, zenith, slope, horizontal, targetHeight;
};

class LandXmlReader {
 public:
  explicit LandXmlReader(const ReadOptions& options) : options_(options) {}

  bool Parse(std::string_view input, Warnings& warnings, LinearUnit& unit) {
    // A Ctrl-Z ends the data here as in every other format (and is no XML character):
    // what follows it is transfer padding, and its lines are not the file's.
    input = input.substr(0, input.find('\x1a'));
    QXmlStreamReader xml(
        QByteArray::fromRawData(input.data(), static_cast<qsizetype>(input.size())));
    // The setup or shot whose child point is being read (an index: the vector grows).
    std::optional<std::size_t> open;
    while (!xml.atEnd()) {
      const auto token = xml.readNext();
      if (token != QXmlStreamReader::StartElement) continue;
      const auto name = xml.name();
      const auto attrs = xml.attributes();
      const long line = static_cast<long>(xml.lineNumber());
      const auto text = [&](const char* key) { return Bytes(attrs.value(key).toString()); };
      const auto number = [&](const char* key) -> std::optional<double> {
        if (!attrs.hasAttribute(key)) return std::nullopt;
        return ParseDecimal(attrs.value(key).toLatin1().toStdString());
      };
      const auto angle = [&](const char* key) -> std::optional<double> {
        if (!attrs.hasAttribute(key)) return std::nullopt;
        return Angle(attrs.value(key).toLatin1().toStdString(), line, warnings);
      };
      if (name == u"Metric" || name == u"Imperial") {
        const auto linear = attrs.value("linearUnit");
        if (linear == u"meter") unit = LinearUnit::Metre;
        if (linear == u"foot") unit = LinearUnit::Foot;
        if (linear == u"USSurveyFoot") unit = LinearUnit::UsFoot;
        const auto angular = attrs.value("angularUnit");
        if (angular == u"radians") angleUnit_ = std::nullopt;
        else if (angular == u"grads") angleUnit_ = AngleUnit::Gon;
        else if (angular == u"decimal degrees") angleUnit_ = AngleUnit::Degrees;
        else if (angular == u"decimal dd.mm.ss") angleUnit_ = AngleUnit::DmsText;
        else if (!angular.isEmpty())
          warnings.push_back({WarningKind::UnknownUnit, line, Bytes(angular.toString())});
      } else if (name == u"CgPoint") {
        Element e;
        e.kind = Element::CgPoint;
        e.line = line;
        e.name = text("name");
        e.code = attrs.hasAttribute("code") ? text("code") : text("desc");
        e.pntRef = text("pntRef");
        e.coordinates = xml.readElementText(QXmlStreamReader::SkipChildElements);
        elements_.push_back(std::move(e));
      } else if (name == u"InstrumentSetup") {
        Element e;
        e.kind = Element::Setup;
        e.line = line;
        e.name = attrs.hasAttribute("stationName") ? text("stationName") : text("id");
        e.instrumentHeight = number("instrumentHeight");
        e.orientation = angle("orientationAzimuth");
        elements_.push_back(std::move(e));
        open = elements_.size() - 1;
      } else if (name == u"RawObservation") {
        Element e;
        e.kind = Element::Shot;
        e.line = line;
        e.hz = angle("horizAngle");
        e.azimuth = angle("azimuth");
        e.zenith = angle("zenithAngle");
        e.slope = number("slopeDistance");
        e.horizontal = number("horizDistance");
        e.targetHeight = number("targetHeight");
        elements_.push_back(std::move(e));
        open = elements_.size() - 1;
      } else if ((name == u"InstrumentPoint" || name == u"TargetPoint") && open) {
        Element& owner = elements_[*open];
        if (name == u"TargetPoint") {
          owner.name = attrs.hasAttribute("name") ? text("name") : text("desc");
          owner.code = text("code");
        }
        owner.pntRef = text("pntRef");
        owner.coordinates = xml.readElementText(QXmlStreamReader::SkipChildElements);
      }
    }
    if (xml.hasError()) {
      warnings.push_back({WarningKind::DamagedRecord, static_cast<long>(xml.lineNumber()),
                          xml.errorString().toStdString()});
    }
    if (notGbk_) warnings.push_back({WarningKind::NotGbk, 0, {}});
    return true;
  }

  // Points from the elements; `swapped` reads every coordinate text easting first.
  // `firstCheckPassed` tells whether the first shot with the instrument's coordinates
  // agreed with its observation, or nothing when there was none.
  ReadResult Reduce(bool swapped, std::optional<bool>& firstCheckPassed) const {
    ReadResult result;
    Reduction reduction(options_, result.warnings);
    for (const Element& e : elements_) {
      std::optional<Xyz> at = Coordinates(e.coordinates, swapped);
      if (!at && !e.coordinates.trimmed().isEmpty()) {
        result.warnings.push_back({WarningKind::DamagedRecord, e.line, e.name});
        continue;
      }
      if (e.kind == Element::CgPoint) {
        if (!at && !e.pntRef.empty()) at = reduction.Find(e.pntRef);
        if (!at) continue;
        reduction.Remember(e.name, *at);
        Add(result, e, *at, PointKind::Coordinate);
      } else if (e.kind == Element::Setup) {
        if (!at && !e.pntRef.empty()) at = reduction.Find(e.pntRef);
        if (!at) at = reduction.Find(e.name);
        reduction.SetStation(e.name, at, e.instrumentHeight.value_or(0), e.line);
        if (e.orientation) reduction.SetOrientation(*e.orientation);
        Add(result, e, reduction.StationAt(), PointKind::Station);
      } else {
        Observation shot;
        if (e.hz) {
          shot.hz = *e.hz;
        } else if (e.azimuth) {
          shot.hz = *e.azimuth - reduction.Orientation();
        } else {
          continue;  // no direction: nothing to place
        }
        shot.vertical = e.zenith;
        shot.slope = e.slope;
        shot.horizontal = e.horizontal;
        shot.targetHeight = e.targetHeight.value_or(0);
        if (at) {
          const std::size_t before = result.warnings.size();
          reduction.CheckAgainstInstrument(shot, *at, e.line);
          if (!firstCheckPassed && reduction.StationKnown())
            firstCheckPassed = result.warnings.size() == before;
          reduction.Remember(e.name, *at);
          Add(result, e, *at, PointKind::Observation);
        } else if (const auto reduced = reduction.Reduce(shot, e.line)) {
          reduction.Remember(e.name, reduced->at);
          Add(result, e, reduced->at, PointKind::Observation);
        }
      }
    }
    return result;
  }

 private:
  static void Add(ReadResult& result, const Element& e, const Xyz& at, PointKind kind) {
    AddPoint(result, e.name, e.code, at, e.line, kind);
  }

  static std::optional<Xyz> Coordinates(const QString& text, bool swapped) {
    const auto parts = text.simplified().split(' ', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    std::optional<double> v[3];
    for (qsizetype i = 0; i < parts.size(); ++i) {
      v[i] = ParseDecimal(parts[i].toLatin1().toStdString());
      if (!v[i]) return std::nullopt;
    }
    return swapped ? Xyz{*v[0], *v[1], v[2]} : Xyz{*v[1], *v[0], v[2]};
  }

  std::optional<double> Angle(const std::string& text, long line, Warnings& warnings) const {
    std::optional<double> angle;
    if (!angleUnit_) {
      angle = ParseDecimal(text);  // radians
    } else {
      angle = ParseAngle(text, *angleUnit_);
    }
    if (!angle) warnings.push_back({WarningKind::DamagedRecord, line, text});
    return angle;
  }

  // GBK bytes, as the instrument formats' names are; '?' where GBK has no character.
  std::string Bytes(const QString& text) {
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(text);
    if (gbk.hasError()) notGbk_ = true;
    return bytes.toStdString();
  }

  ReadOptions options_;
  std::optional<AngleUnit> angleUnit_ = AngleUnit::Degrees;  // nothing: radians
  std::vector<Element> elements_;
  bool notGbk_ = false;
};

}  // namespace

ReadResult ReadLandXml(std::string_view input, const ReadOptions& options) {
  LandXmlReader reader(options);
  ReadResult parsed;
  reader.Parse(input, parsed.warnings, parsed.unit);
  std::optional<bool> checked;
  ReadResult result = reader.Reduce(false, checked);
  if (checked && !*checked) {
    std::optional<bool> swappedChecked;
    ReadResult swapped = reader.Reduce(true, swappedChecked);
    if (swappedChecked && *swappedChecked) {
      result = std::move(swapped);
      result.warnings.insert(result.warnings.begin(), {WarningKind::SwappedAxes, 0, {}});
    }
  }
  result.warnings.insert(result.warnings.begin(), parsed.warnings.begin(), parsed.warnings.end());
  result.unit = parsed.unit;
  return result;
}

// The root element, with or without a namespace prefix, in the first kilobytes.
int DetectLandXml(std::string_view input) {
  const std::string_view head = input.substr(0, 4096);
  for (std::size_t at = head.find("LandXML"); at != std::string_view::npos;
       at = head.find("LandXML", at + 1)) {
    const std::size_t open = head.find_last_of('<', at);
    if (open == std::string_view::npos) continue;
    const std::string_view tag = head.substr(open + 1, at - open - 1);  // "" or "prefix:"
    if (tag.empty() || (tag.back() == ':' && tag.find_first_of(" >/") == std::string_view::npos))
      return 95;
  }
  return 0;
}

}  // namespace survey
