// AutoCAD R12 text DXF through dxflib: one 3-D POINT per point on a layer named after
// its code, and a TEXT label with its name. The header declares code page ANSI_936, so
// GBK names and codes show as Chinese in CAD; their bytes are written as they came.
#include <dxflib/dl_dxf.h>

#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "survey/writers/fixed_text.h"
#include "survey/writers/writers.h"

namespace survey {
namespace {

// Label height in drawing units, and how far right of its point a label starts.
constexpr double kTextHeight = 0.5;
constexpr double kTextOffset = 0.5 * kTextHeight;
constexpr std::size_t kMaxLayerName = 31;

// dxflib's writer knows only files; this one keeps the file in memory, with CR LF line
// ends. Reals are written at the points' own resolution, never as "-0".
class MemoryWriter : public DL_WriterA {
 public:
  MemoryWriter() : DL_WriterA("", DL_Codes::AC1009) {}

  void dxfReal(int gc, double value) const override {
    value = std::round(value * 1e4) / 1e4 + 0.0;
    // Wide enough for any finite double; the points' values are checked before writing,
    // so a failure here is a value dxflib made, and the file is then not written at all.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                            std::chars_format::fixed, 4);
    if (error != std::errc() || !std::isfinite(value)) {
      failed_ = true;
      Group(gc, "0");
      return;
    }
    Group(gc, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  }
  void dxfInt(int gc, int value) const override { Group(gc, std::to_string(value)); }
  void dxfHex(int gc, int value) const override {
    char buffer[16];  // 32 bits are at most 8 hex digits and a sign
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    if (error != std::errc()) failed_ = true;
    Group(gc, error != std::errc()
                  ? std::string_view("0")
                  : std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  }
  void dxfString(int gc, const char* value) const override { Group(gc, value); }
  void dxfString(int gc, const std::string& value) const override { Group(gc, value); }

  std::string Take() { return std::move(bytes_); }
  // Whether a number could not be written.
  bool Failed() const { return failed_; }

 private:
  // A group code right-aligned in three columns, then its value, each on a line.
  void Group(int gc, std::string_view value) const {
    const std::string code = std::to_string(gc);
    bytes_.append(code.size() < 3 ? 3 - code.size() : 0, ' ');
    bytes_ += code;
    bytes_ += "\r\n";
    bytes_ += value;
    bytes_ += "\r\n";
  }

  mutable std::string bytes_;
  mutable bool failed_ = false;
};

// R12 layer names hold letters, digits, '$', '-' and '_'; every other ASCII byte
// becomes '_' and bytes of 0x80 and above (GBK) stay.
std::string LayerName(std::string_view code) {
  if (code.empty()) return "0";
  std::string layer(code);
  for (char& c : layer) {
    const auto u = static_cast<unsigned char>(c);
    const bool keep = u >= 0x80 || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                      (u >= '0' && u <= '9') || u == '$' || u == '-' || u == '_';
    if (!keep) c = '_';
  }
  return layer;
}

// CAD matches layer names without regard to the case of ASCII letters ("tree" is
// "TREE"); a GBK character's second byte may be a letter and is left as it is.
std::string LayerKey(std::string layer) {
  for (std::size_t i = 0; i < layer.size(); ++i) {
    const auto u = static_cast<unsigned char>(layer[i]);
    if (u >= 0x80) {
      ++i;
    } else if (u >= 'a' && u <= 'z') {
      layer[i] = static_cast<char>(u - 'a' + 'A');
    }
  }
  return layer;
}

// The layers the points' codes become, each named as the first code that took it wrote
// it, and a warning for every code made over and every second code that meets another
// on a layer, once per code at its first point: a surveyor looking for "a b" in CAD
// finds "a_b", and "tree" beside "TREE" finds one layer.
std::set<std::string> Layers(std::span<const Point> points, Warnings& warnings) {
  std::set<std::string> layers{"0"};
  std::map<std::string, std::string> firstCode;  // layer's key: the first code on it
  std::set<std::string> seen;
  for (const Point& p : points) {
    if (!seen.insert(p.code).second) continue;
    const std::string layer = LayerName(p.code);
    if (!p.code.empty() && layer != p.code)
      warnings.push_back({WarningKind::CodeAsLayer, p.line, p.code, 0, 0, layer});
    const auto [first, added] = firstCode.try_emplace(LayerKey(layer), p.code);
    if (added) layers.insert(layer);
    else warnings.push_back({WarningKind::CodesShareLayer, p.line, p.code, 0, 0, first->second});
  }
  return layers;
}

}  // namespace

WriteResult WriteDxf(std::span<const Point> points, const WriteContext& /*context*/) {
  WriteResult result;
  for (const Point& p : points) {
    if (const auto reason = ValueMisfit(p)) {
      result.misfits.push_back({p.line, p.name, *reason});
    } else if (p.name.find_first_of("\r\n") != std::string::npos) {
      // A DXF value is one line: a name with a line break cannot be a label.
      result.misfits.push_back({p.line, p.name, MisfitReason::NameCharacters});
    } else if (p.code.size() > kMaxLayerName) {
      result.misfits.push_back({p.line, p.name, MisfitReason::CodeTooLong});
    }
  }
  if (!result.misfits.empty()) return result;
  const std::set<std::string> layers = Layers(points, result.warnings);

  DL_Dxf dxf;
  // DL_Dxf learns its version only from out(), which also opens a file: an empty name
  // opens none (and out() returns no writer), leaving the version set to R12.
  delete dxf.out("", DL_Codes::AC1009);
  MemoryWriter dw;
  dxf.writeHeader(dw);
  dw.dxfString(9, "$DWGCODEPAGE");
  dw.dxfString(3, "ANSI_936");
  dw.sectionEnd();

  dw.sectionTables();
  dw.tableLinetypes(1);
  dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
  dw.tableEnd();
  dw.tableLayers(static_cast<int>(layers.size()));
  for (const std::string& layer : layers)
    dxf.writeLayer(dw, DL_LayerData(layer, 0), DL_Attributes(layer, 7, 0, "CONTINUOUS", 1.0));
  dw.tableEnd();
  dw.sectionEnd();

  dw.sectionEntities();
  for (const Point& p : points) {
    // DXF has no "no height": a 2-D point sits at 0, as CAD draws plan points.
    const double h = p.h.value_or(0);
    const DL_Attributes attributes(LayerName(p.code), 256, 0, "BYLAYER", 1.0);
    dxf.writePoint(dw, DL_PointData(p.e, p.n, h), attributes);
    if (p.name.empty()) continue;
    dxf.writeText(dw,
                  DL_TextData(p.e + kTextOffset, p.n, h, 0, 0, 0, kTextHeight, 1.0, 0, 0, 0, p.name,
                              "STANDARD", 0.0),
                  attributes);
  }
  dw.sectionEnd();
  dw.dxfEOF();
  if (dw.Failed()) {
    // Not reached with checked values; a file with a made-up number is worse than none.
    result.misfits.push_back({points.empty() ? 0 : points.front().line,
                              points.empty() ? std::string() : points.front().name,
                              MisfitReason::ValueTooLarge});
    result.warnings.clear();
    return result;
  }
  result.bytes = dw.Take();
  return result;
}

}  // namespace survey
