// Trimble/Geodimeter ARE: one label=value a line. Labels 2 (station), 5 (point) and 62
// (backsight) start a record, and every label after one belongs to it until the next.
// The file declares no angle unit, so TEVRA takes the coordinates the instrument wrote
// (37 N, 38 E, 39 H) and does not reduce its observations; 37 and 38 without a 39 make a
// 2-D point.
#include <optional>
#include <string>
#include <string_view>

#include "survey/lines.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/readers.h"
#include "survey/reduction.h"

namespace survey {
namespace {

bool Label(std::string_view text, int& label) {
  text = Trim(text);
  if (text.empty() || text.size() > 4) return false;
  label = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    label = label * 10 + (c - '0');
  }
  return true;
}

class AreReader {
 public:
  AreReader(const ReadOptions& options, ReadResult& result)
      : result_(result), reduction_(options, result) {}

  void Line(std::string_view line, long number);
  void Finish() { Close(); }

 private:
  struct Record {
    int starter = 0;  // 0: none open
    long line = 0;
    std::string name, code;
    std::optional<double> n, e, h;
    bool observed = false;  // 7, 8 or 9 present
    bool damaged = false;
  };

  void Close();

  ReadResult& result_;
  Reduction reduction_;
  Record record_;
};

void AreReader::Line(std::string_view line, long number) {
  if (Trim(line).empty()) return;
  std::size_t equals = line.find('=');
  int label;
  if (equals == std::string_view::npos || !Label(line.substr(0, equals), label)) {
    result_.warnings.push_back(
        {WarningKind::DamagedRecord, number,
         std::string(Trim(line.substr(0, std::min<std::size_t>(equals, 16))))});
    return;
  }
  std::string_view value = Trim(line.substr(equals + 1));
  if (label == 2 || label == 5 || label == 62) {
    Close();
    record_.starter = label;
    record_.line = number;
    record_.name.assign(value);
    return;
  }
  if (record_.starter == 0) return;
  auto coordinate = [&](std::optional<double>& out) {
    out = ParseDecimal(value);
    if (!out) record_.damaged = true;
  };
  switch (label) {
    case 4:
      record_.code.assign(value);
      break;
    case 7:
    case 8:
    case 9:
      record_.observed = true;
      break;
    case 37:
      coordinate(record_.n);
      break;
    case 38:
      coordinate(record_.e);
      break;
    case 39:
      coordinate(record_.h);
      break;
    default:
      break;
  }
}

void AreReader::Close() {
  Record record = std::move(record_);
  record_ = Record{};
  if (record.starter == 0 || record.starter == 62) return;  // a backsight repeats a known point
  if (record.damaged) {
    result_.warnings.push_back({WarningKind::DamagedRecord, record.line, record.name});
    return;
  }
  std::optional<Xyz> at;
  if (record.e && record.n) at = Xyz{*record.e, *record.n, record.h};
  PointKind kind = PointKind::Coordinate;
  if (record.starter == 2) {
    // A setup without coordinates sits at the origin, with the reduction's warning.
    reduction_.SetStation(record.name, at, 0, record.line);
    at = reduction_.StationAt();
    kind = PointKind::Station;
  } else if (!at) {
    result_.warnings.push_back({WarningKind::DamagedRecord, record.line, record.name});
    return;
  } else if (record.observed) {
    kind = PointKind::Observation;
  }
  result_.points.push_back(Point{std::move(record.name), std::move(record.code), at->e, at->n,
                                 at->h, record.line, kind});
}

}  // namespace

ReadResult ReadAre(std::string_view input, const ReadOptions& options) {
  ReadResult result;
  AreReader reader(options, result);
  FeedLines(input, reader);
  reader.Finish();
  return result;
}

int DetectAre(std::string_view input) {
  LineCursor cursor(input.substr(0, 64 * 1024));
  std::string_view line;
  long number;
  int seen = 0, matching = 0;
  bool point = false, north = false, east = false;
  while (seen < 200 && cursor.Next(line, number)) {
    if (Trim(line).empty()) continue;
    ++seen;
    std::size_t equals = line.find('=');
    int label;
    if (equals == std::string_view::npos || !Label(line.substr(0, equals), label)) continue;
    ++matching;
    point = point || label == 5;
    north = north || label == 37;
    east = east || label == 38;
  }
  if (seen == 0 || !point || !north || !east) return 0;
  return 90 * matching / seen;
}

}  // namespace survey
