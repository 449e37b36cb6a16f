// LandXML 1.x survey data, the one XML format: read with QXmlStreamReader (any namespace
// prefix), its texts kept as GBK bytes like every other format's names. Coordinates are
// "northing easting elevation" by the schema, but some writers put easting first: the
// first shot that carries the instrument's coordinates decides, and a file read swapped
// says so once. Each shot belongs to the setup its setupID names (its own, or its
// ObservationGroup's), wherever that setup stands: writers often list every setup first.
#include <QByteArray>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <string>
#include <unordered_map>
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
  std::string id;
  std::optional<double> instrumentHeight;
  std::optional<double> orientation;
  // Shot: the setupID it names (its own or its group's), and the setup that id or,
  // without one, the document order gives it, as an index into the elements.
  std::string setupId;
  std::optional<std::size_t> setup;
  std::optional<double> hz, azimuth, zenith, slope, horizontal, targetHeight;
};

class LandXmlReader {
 public:
  explicit LandXmlReader(const ReadOptions& options) : options_(options) {}

  void Parse(std::string_view input, Warnings& warnings, LinearUnit& unit) {
    // A Ctrl-Z ends the data here as in every other format (and is no XML character):
    // what follows it is transfer padding, and its lines are not the file's.
    input = input.substr(0, input.find('\x1a'));
    QXmlStreamReader xml(
        QByteArray::fromRawData(input.data(), static_cast<qsizetype>(input.size())));
    while (!xml.atEnd()) {
      const auto token = xml.readNext();
      if (token == QXmlStreamReader::EndElement && xml.name() == u"ObservationGroup")
        groupSetupId_.reset();
      if (token == QXmlStreamReader::StartElement) Start(xml, warnings, unit);
    }
    if (xml.hasError()) {
      warnings.push_back({WarningKind::DamagedRecord, static_cast<long>(xml.lineNumber()),
                          xml.errorString().toStdString()});
    }
    if (notGbk_) warnings.push_back({WarningKind::NotGbk, 0, {}});
    LinkShots();
  }

  // Points from the elements; `swapped` reads every coordinate text easting first.
  // `firstCheckPassed` tells whether the first shot with the instrument's coordinates
  // agreed with its observation from its own setup, or nothing when there was none.
  ReadResult Reduce(bool swapped, LinearUnit unit, std::optional<bool>& firstCheckPassed) const {
    ReadResult result;
    result.unit = unit;
    Stations stations{Reduction(options_, result), std::nullopt, {}};
    for (std::size_t index = 0; index < elements_.size(); ++index) {
      const Element& e = elements_[index];
      std::optional<Xyz> at = Coordinates(e.coordinates, swapped);
      if (!at && !e.coordinates.trimmed().isEmpty()) {
        result.warnings.push_back({WarningKind::DamagedRecord, e.line, e.name});
        continue;
      }
      if (e.kind == Element::CgPoint) {
        if (!at && !e.pntRef.empty()) at = stations.reduction.Find(e.pntRef);
        if (!at) continue;
        stations.reduction.Remember(e.name, *at);
        Add(result, e, *at, PointKind::Coordinate);
      } else if (e.kind == Element::Setup) {
        GoTo(stations, index, swapped);
        Add(result, e, stations.reduction.StationAt(), PointKind::Station);
      } else {
        ReduceShot(result, stations, e, at, firstCheckPassed, swapped);
      }
    }
    return result;
  }

 private:
  // The one reduction, and which setups it has announced: a shot may name any setup,
  // before or after it in the file, and each warns about itself once.
  struct Stations {
    Reduction reduction;
    std::optional<std::size_t> current;
    std::vector<std::size_t> announced;
  };

  void Start(QXmlStreamReader& xml, Warnings& warnings, LinearUnit& unit) {
    const auto name = xml.name();
    const long line = static_cast<long>(xml.lineNumber());
    const QXmlStreamAttributes attrs = xml.attributes();
    if (name == u"Metric" || name == u"Imperial") {
      Units(attrs, line, warnings, unit);
    } else if (name == u"CgPoint") {
      Element& e = Open(Element::CgPoint, line);
      e.name = Text(attrs, "name");
      e.code = attrs.hasAttribute("code") ? Text(attrs, "code") : Text(attrs, "desc");
      e.pntRef = Text(attrs, "pntRef");
      e.coordinates = xml.readElementText(QXmlStreamReader::SkipChildElements);
      open_.reset();
    } else if (name == u"InstrumentSetup") {
      Element& e = Open(Element::Setup, line);
      e.id = Text(attrs, "id");
      e.name = attrs.hasAttribute("stationName") ? Text(attrs, "stationName") : e.id;
      e.instrumentHeight = Number(attrs, "instrumentHeight");
      e.orientation = Angle(attrs, "orientationAzimuth", line, warnings);
    } else if (name == u"ObservationGroup") {
      groupSetupId_ = Text(attrs, "setupID");
    } else if (name == u"RawObservation") {
      Element& e = Open(Element::Shot, line);
      e.setupId = attrs.hasAttribute("setupID") ? Text(attrs, "setupID")
                                                : groupSetupId_.value_or(std::string{});
      e.hz = Angle(attrs, "horizAngle", line, warnings);
      e.azimuth = Angle(attrs, "azimuth", line, warnings);
      e.zenith = Angle(attrs, "zenithAngle", line, warnings);
      e.slope = Number(attrs, "slopeDistance");
      e.horizontal = Number(attrs, "horizDistance");
      e.targetHeight = Number(attrs, "targetHeight");
    } else if ((name == u"InstrumentPoint" || name == u"TargetPoint") && open_) {
      Element& owner = elements_[*open_];
      if (name == u"TargetPoint") {
        owner.name = attrs.hasAttribute("name") ? Text(attrs, "name") : Text(attrs, "desc");
        owner.code = Text(attrs, "code");
      }
      owner.pntRef = Text(attrs, "pntRef");
      owner.coordinates = xml.readElementText(QXmlStreamReader::SkipChildElements);
    }
  }

  void Units(const QXmlStreamAttributes& attrs, long line, Warnings& warnings, LinearUnit& unit) {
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
  }

  // A new element, whose child point (if any) is read into it.
  Element& Open(Element::Kind kind, long line) {
    Element& e = elements_.emplace_back();
    e.kind = kind;
    e.line = line;
    open_ = elements_.size() - 1;
    return e;
  }

  // Each shot to the setup whose id it names; a shot that names none to the setup
  // before it in the file.
  void LinkShots() {
    std::unordered_map<std::string, std::size_t> byId;
    for (std::size_t i = 0; i < elements_.size(); ++i)
      if (elements_[i].kind == Element::Setup && !elements_[i].id.empty())
        byId.try_emplace(elements_[i].id, i);
    std::optional<std::size_t> before;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      Element& e = elements_[i];
      if (e.kind == Element::Setup) before = i;
      if (e.kind != Element::Shot) continue;
      if (e.setupId.empty()) {
        e.setup = before;
      } else if (const auto it = byId.find(e.setupId); it != byId.end()) {
        e.setup = it->second;
      }
    }
  }

  // Makes the setup at `index` the current station, with its orientation.
  void GoTo(Stations& stations, std::size_t index, bool swapped) const {
    const Element& e = elements_[index];
    std::optional<Xyz> at = Coordinates(e.coordinates, swapped);
    if (!at && !e.pntRef.empty()) at = stations.reduction.Find(e.pntRef);
    // A station with coordinates of its own (or its point's) is known; one that only
    // stands on the latest point of its name adds nothing to what is known.
    const bool own = at.has_value();
    if (!at) at = stations.reduction.Find(e.name);
    const double i = e.instrumentHeight.value_or(0);
    if (std::find(stations.announced.begin(), stations.announced.end(), index) ==
        stations.announced.end()) {
      stations.announced.push_back(index);
      if (own) stations.reduction.Remember(e.name, *at);
      stations.reduction.SetStation(e.name, at, i, e.line);
    } else {
      stations.reduction.ResumeStation(e.name, at, i);
    }
    if (e.orientation) stations.reduction.SetOrientation(*e.orientation);
    stations.current = index;
  }

  void ReduceShot(ReadResult& result, Stations& stations, const Element& e,
                  const std::optional<Xyz>& at, std::optional<bool>& firstCheckPassed,
                  bool swapped) const {
    if (!e.setupId.empty() && !e.setup) {
      // The setup it names is not in the file: no station to reduce it from.
      result.warnings.push_back({WarningKind::DamagedRecord, e.line, e.setupId});
      if (at) Add(result, e, *at, PointKind::Observation);
      return;
    }
    if (e.setup && e.setup != stations.current) GoTo(stations, *e.setup, swapped);
    Reduction& reduction = stations.reduction;
    Observation shot;
    if (e.hz) {
      shot.hz = *e.hz;
    } else if (e.azimuth) {
      shot.hz = *e.azimuth - reduction.Orientation();
    } else {
      return;  // no direction: nothing to place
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
      reduction.RememberShot(e.name, *at);
      Add(result, e, *at, PointKind::Observation);
    } else if (const auto reduced = reduction.Reduce(shot, e.line)) {
      reduction.RememberShot(e.name, reduced->at);
      Add(result, e, reduced->at, PointKind::Observation);
    }
  }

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

  std::string Text(const QXmlStreamAttributes& attrs, const char* key) {
    return Bytes(attrs.value(key).toString());
  }

  static std::optional<double> Number(const QXmlStreamAttributes& attrs, const char* key) {
    if (!attrs.hasAttribute(key)) return std::nullopt;
    return ParseDecimal(attrs.value(key).toLatin1().toStdString());
  }

  std::optional<double> Angle(const QXmlStreamAttributes& attrs, const char* key, long line,
                              Warnings& warnings) const {
    if (!attrs.hasAttribute(key)) return std::nullopt;
    const std::string text = attrs.value(key).toLatin1().toStdString();
    const std::optional<double> angle = angleUnit_ ? ParseAngle(text, *angleUnit_)
                                                   : ParseDecimal(text);  // else radians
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
  std::optional<std::size_t> open_;  // the setup or shot whose child point is read
  std::optional<std::string> groupSetupId_;
  bool notGbk_ = false;
};

}  // namespace

ReadResult ReadLandXml(std::string_view input, const ReadOptions& options) {
  LandXmlReader reader(options);
  ReadResult parsed;
  reader.Parse(input, parsed.warnings, parsed.unit);
  std::optional<bool> checked;
  ReadResult result = reader.Reduce(false, parsed.unit, checked);
  if (checked && !*checked) {
    std::optional<bool> swappedChecked;
    ReadResult swapped = reader.Reduce(true, parsed.unit, swappedChecked);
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
