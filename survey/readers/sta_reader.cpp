// The two-line STA / SC / SD / SA export of many Chinese instruments: a header line
// (keyword, an optional blank, comma values) and the data line after it. A record is
// handled when its data line arrives; a header without one is handled with none.
#include <string>

#include "survey/angle.h"
#include "survey/lines.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/fields.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

// Longest first, so "STA" is never read as "SA" nor "HVD" as "HV".
constexpr std::string_view kHeaders[] = {"NOTE", "STA", "BKB", "BS", "SC", "SD", "SA"};
constexpr std::string_view kData[] = {"HVD", "HV", "NEZ", "ENZ", "XYZ"};

// Returns the first keyword, in array order, that begins the line, or an empty view. The array
// order therefore settles overlapping prefixes.
template <std::size_t N>
std::string_view Keyword(std::string_view line, const std::string_view (&keywords)[N]) {
  for (std::string_view k : keywords)
    if (line.starts_with(k)) return k;
  return {};
}

// The values after the keyword and its optional blank.
Fields<6> Values(std::string_view line, std::string_view keyword) {
  // The line must start with keyword, as Keyword's result guarantees.
  std::string_view rest = line.substr(keyword.size());
  if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  auto f = SplitFields<6>(rest, ',');
  // Each value is trimmed, so "STA P1, 1.5" gives "P1" and "1.5".
  for (std::size_t i = 0; i < f.count; ++i) f.at[i] = Trim(f.at[i]);
  return f;
}

// A header line held back until its data line arrives. line is the header's own number, which the
// points carry.
struct Header {
  std::string_view keyword;
  Fields<6> values;
  long line = 0;
};

// Run pairs each header with the data line right after it. A data line with no header before it
// warns and is dropped. A header followed by another header, or by the end of input, is handled
// with no data.
class StaReader {
 public:
  // result_ is declared before reduction_, so it already exists when reduction_ takes it.
  explicit StaReader(const ReadOptions& options) : reduction_(options, result_) {}

  ReadResult Run(std::string_view input) {
    LineCursor cursor(input);
    std::string_view line;
    long number = 0;
    while (cursor.Next(line, number)) {
      line = Trim(line);
      if (line.empty()) continue;
      // Data keywords are tested first, so any line starting with one is data.
      if (const auto data = Keyword(line, kData); !data.empty()) {
        if (!pending_) {
          AddWarning(result_.warnings, WarningKind::DamagedRecord, number, data);
          continue;
        }
        Handle(*pending_, data, Values(line, data), number);
        pending_.reset();
      } else if (const auto header = Keyword(line, kHeaders); !header.empty()) {
        if (pending_) Handle(*pending_, {}, {}, number);
        pending_ = Header{header, Values(line, header), number};
      }
    }
    if (pending_) Handle(*pending_, {}, {}, number);
    // result_ is moved out, so a reader serves a single run.
    return std::move(result_);
  }

 private:
  void Handle(const Header& h, std::string_view data, const Fields<6>& values, long dataLine) {
    // Header values hold the name first, then a height or an angle, then a code.
    const std::string_view name = h.values[0];
    if (h.keyword == "STA") {
      std::optional<Xyz> at;
      // A data line that isn't NEZ, ENZ or XYZ, or that is damaged, drops the station. With no
      // data line, the station is looked up by name.
      if (!data.empty() && !Coordinates(data, values, at, dataLine)) return;
      // An instrument height that is blank or doesn't parse counts as 0.
      const auto i = ParseDecimal(h.values[1]);
      if (at) reduction_.Remember(name, *at);
      else at = reduction_.Find(name);
      reduction_.SetStation(name, at, i.value_or(0), h.line);
      AddPoint(result_, name, h.values[2], reduction_.StationAt(), h.line, PointKind::Station);
    } else if (h.keyword == "BKB") {
      const auto azimuth = Angle(h.values[1], h.line);
      const auto reading = Angle(h.values[2], h.line);
      // A blank angle is passed on as empty, but one that is present and unreadable drops the
      // backsight.
      if ((!h.values[1].empty() && !azimuth) || (!h.values[2].empty() && !reading)) return;
      reduction_.OrientFromBacksight(reduction_.FindBacksight(name), azimuth, reading.value_or(0),
                                     h.line);
    } else if (h.keyword == "SC") {
      std::optional<Xyz> at;
      if (data.empty()) return;
      if (!Coordinates(data, values, at, dataLine) || !at) return;
      reduction_.Remember(name, *at);
      AddPoint(result_, name, h.values[2], *at, h.line, PointKind::Coordinate);
    } else if (h.keyword == "SD" || h.keyword == "BS") {
      if (data != "HVD") return;  // angles only: no point
      Observation shot;
      const auto hz = Angle(values[0], dataLine);
      const auto zenith = Angle(values[1], dataLine);
      const auto s = ParseDecimal(values[2]);
      // A blank target height is 0.
      const auto t = h.values[1].empty() ? std::optional<double>(0) : ParseDecimal(h.values[1]);
      // Missing or unreadable angles drop the shot. Only a bad slope or target height warns here.
      if (!hz || !zenith) return;
      if (!s || !t) return AddWarning(result_.warnings, WarningKind::DamagedRecord, dataLine, data);
      shot.hz = *hz;
      shot.vertical = zenith;
      shot.slope = s;
      shot.targetHeight = *t;
      const auto reduced = reduction_.Reduce(shot, h.line);
      if (!reduced) return;
      reduction_.RememberShot(name, reduced->at);
      // Only SD carries a code; BS points get none.
      AddPoint(result_, name, h.keyword == "SD" ? h.values[2] : std::string_view{}, reduced->at,
               h.line, PointKind::Observation);
    }
    // SA (angles only) and NOTE make no point.
  }

  // XYZ is E,N,H by analogy with GTS-7; NEZ and ENZ say their order.
  bool Coordinates(std::string_view data, const Fields<6>& v, std::optional<Xyz>& at, long line) {
    if (data != "NEZ" && data != "ENZ" && data != "XYZ") {
      AddWarning(result_.warnings, WarningKind::DamagedRecord, line, data);
      return false;
    }
    const auto a = ParseDecimal(v[0]);
    const auto b = ParseDecimal(v[1]);
    std::optional<double> h;
    // Height is optional but must parse when present.
    if (!v[2].empty()) h = ParseDecimal(v[2]);
    if (!a || !b || (!v[2].empty() && !h)) {
      AddWarning(result_.warnings, WarningKind::DamagedRecord, line, data);
      return false;
    }
    // NEZ is swapped into Xyz's east-first order: "NEZ 100,200,5" gives east 200, north 100,
    // height 5. ENZ and XYZ keep their order.
    const bool northFirst = data == "NEZ";
    at = Xyz{northFirst ? *b : *a, northFirst ? *a : *b, h};
    return true;
  }

  std::optional<double> Angle(std::string_view text, long line) {
    // Empty text gives no angle and no warning; other text is read as DMS.
    if (text.empty()) return std::nullopt;
    return AngleOrWarn(text, AngleUnit::DmsText, line, result_.warnings);
  }

  ReadResult result_;
  Reduction reduction_;
  std::optional<Header> pending_;
};

}  // namespace

ReadResult ReadSta(std::string_view input, const ReadOptions& options) {
  return StaReader(options).Run(input);
}

// Header keywords followed by data lines.
int DetectSta(std::string_view input) {
  LineCursor cursor(input.substr(0, 8192));
  std::string_view line;
  long number = 0;
  int headers = 0;
  int data = 0;
  int lines = 0;
  // Only the first 8 KiB and the first 200 lines are looked at.
  while (cursor.Next(line, number) && number <= 200) {
    line = Trim(line);
    if (line.empty()) continue;
    ++lines;
    // SC, SD, SA and BS must be followed by a blank, so other words beginning with those letters
    // don't count. NOTE lines never count.
    if (line.starts_with("STA") || line.starts_with("BKB") || line.starts_with("SC ") ||
        line.starts_with("SD ") || line.starts_with("SA ") || line.starts_with("BS ")) {
      ++headers;
    } else if (!Keyword(line, kData).empty()) {
      ++data;
    }
  }
  if (headers == 0 || data == 0) return 0;
  // Returns 85 when headers and data make up at least 80% of nonblank lines, otherwise 40. For
  // example, 5 headers and 4 data lines among 10 give 90 ≥ 80, so 85.
  return (headers + data) * 10 >= lines * 8 ? 85 : 40;
}

}  // namespace survey
