// Leica GSI-8 and GSI-16: one block per line, blank-separated words of a two-digit word
// index (WI), four information characters, a sign and 8 or 16 data characters. Every
// word carries its own unit digit (information character 6), so units are taken word by
// word and never carried from one word to another. Circle readings are already oriented
// by the instrument.
//
// This reader runs over files of a million blocks: it keeps one fixed table of word
// views per line and allocates nothing per line beyond the point it makes.
#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "survey/angle.h"
#include "survey/lines.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/fields.h"
#include "survey/readers/readers.h"
#include "survey/reduction.h"

namespace survey {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Eight bytes at a time, as one number whose first byte is its lowest: the scans below
// take a million lines' words in steps of eight instead of one byte at a time. Only on
// little-endian machines; elsewhere the byte loops do the same work.
constexpr bool kEightAtOnce = std::endian::native == std::endian::little;
constexpr std::uint64_t kEach(std::uint8_t byte) { return 0x0101010101010101ULL * byte; }

std::uint64_t LoadEight(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The high bit of each byte that is zero, exact for the lowest such byte (a borrow may
// mark bytes above it, which are never looked at).
std::uint64_t ZeroBytes(std::uint64_t v) { return (v - kEach(1)) & ~v & kEach(0x80); }

// Where the word starting at `from` ends: the next blank or tab, or the end of the line.
std::size_t WordEnd(std::string_view line, std::size_t from) {
  std::size_t at = from;
  if constexpr (kEightAtOnce) {
    for (; at + 8 <= line.size(); at += 8) {
      const std::uint64_t v = LoadEight(line.data() + at);
      if (const std::uint64_t hit = ZeroBytes(v ^ kEach(' ')) | ZeroBytes(v ^ kEach('\t')))
        return at + static_cast<std::size_t>(std::countr_zero(hit) / 8);
    }
  }
  while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
  return at;
}

// The value of eight ASCII digits, or false when one of them is not a digit.
bool EightDigits(const char* p, std::uint64_t& value) {
  std::uint64_t v = LoadEight(p);
  // A digit is 0x30-0x39: high nibble 3, and adding 6 keeps it below 0x40.
  if (((v & kEach(0xF0)) | (((v + kEach(0x06)) & kEach(0xF0)) >> 4)) != kEach(0x33)) return false;
  v -= kEach('0');
  v = v * 10 + (v >> 8);  // pairs of digits in every other byte
  v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
       (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
      32;
  value = v;
  return true;
}

struct Word {
  std::string_view text;  // the whole word, for warnings
  std::string_view data;  // the characters after the sign
  char unit = '.';        // information character 6
  bool negative = false;
};

// The linear units a line's words use, as bits, so that a computation mixing metres and
// feet is noticed.
enum UnitBits : unsigned { kMetreBit = 1, kFootBit = 2 };

class GsiReader {
 public:
  GsiReader(const ReadOptions& options, ReadResult& result)
      : result_(result), reduction_(options, result) {}

  void Line(std::string_view line, long number);

 private:
  static bool Used(int wi) {
    return wi == 11 || wi == 21 || wi == 22 || (wi >= 31 && wi <= 33) || wi == 71 ||
           (wi >= 81 && wi <= 88);
  }
  bool Has(int wi) const { return present_[wi]; }
  void Warn(WarningKind kind, std::string_view text) {
    result_.warnings.push_back({kind, line_, std::string(text)});
  }

  // Each of these leaves `out` empty for an absent or missing (dashed) word and returns
  // false, after a warning, when the word is damaged or its unit does not fit.
  bool Digits(const Word& word, std::int64_t& n, bool& missing);
  bool Linear(int wi, std::optional<double>& out);
  bool Angle(int wi, std::optional<double>& out);
  // Text words (point id, code): right-aligned, left-padded with '0'.
  std::string_view Text(int wi) const;

  void Station(std::string_view name);
  void Shot(std::string_view name, std::string_view code);
  void Emit(std::string_view name, std::string_view code, const Xyz& at, PointKind kind);

  ReadResult& result_;
  Reduction reduction_;
  std::array<Word, 100> words_{};
  std::bitset<100> present_;
  long line_ = 0;
  unsigned lineUnits_ = 0;
  unsigned stationUnits_ = 0;
};

void GsiReader::Line(std::string_view line, long number) {
  line_ = number;
  present_.reset();
  lineUnits_ = 0;
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  const bool sixteen = !line.empty() && line.front() == '*';
  if (sixteen) line.remove_prefix(1);
  // Index, information, sign and 8 data characters, 16 on a GSI-16 line: a word cut
  // short (an interrupted download, a half-typed line) would otherwise read as a
  // different number.
  const std::size_t wordSize = sixteen ? 23 : 15;
  int firstWi = -1;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = WordEnd(line, at);
    std::string_view token = line.substr(at, end - at);
    at = end + 1;
    if (token.empty()) continue;
    if (token.size() != wordSize || !IsDigit(token[0]) || !IsDigit(token[1])) {
      Warn(WarningKind::DamagedRecord, token);
      return;
    }
    int wi = (token[0] - '0') * 10 + (token[1] - '0');
    if (firstWi < 0) firstWi = wi;
    // Three-digit indices (531, 560 ...) start with two digits this reader never uses.
    if (!Used(wi)) continue;
    if (token[6] != '+' && token[6] != '-') {
      Warn(WarningKind::DamagedRecord, token);
      return;
    }
    words_[wi] = Word{token, token.substr(7), token[5], token[6] == '-'};
    present_.set(wi);
  }
  if (firstWi < 0 || firstWi == 41) return;  // blank, or a code block

  std::string_view name = Text(11);
  if (Has(84) && Has(85) && !Has(21)) {
    Station(name);
  } else if (Has(21) || (Has(81) && Has(82))) {
    Shot(name, Text(71));
  }
}

bool GsiReader::Digits(const Word& word, std::int64_t& n, bool& missing) {
  n = 0;
  missing = false;
  // The data are one or two runs of eight characters (the line checked their length).
  if constexpr (kEightAtOnce) {
    const bool sixteen = word.data.size() == 16;
    std::uint64_t first = 0, second = 0;
    const char* p = word.data.data();
    if (EightDigits(p, first) && (!sixteen || EightDigits(p + 8, second))) {
      n = static_cast<std::int64_t>(sixteen ? first * 100000000 + second : first);
      if (word.negative) n = -n;
      return true;
    }
  }
  for (char c : word.data) {
    if (c == '-') {
      missing = true;
    } else if (IsDigit(c)) {
      n = n * 10 + (c - '0');
    } else {
      Warn(WarningKind::DamagedRecord, word.text);
      return false;
    }
  }
  if (word.negative) n = -n;
  return true;
}

bool GsiReader::Linear(int wi, std::optional<double>& out) {
  out.reset();
  if (!Has(wi)) return true;
  const Word& word = words_[wi];
  std::int64_t n;
  bool missing;
  if (!Digits(word, n, missing)) return false;
  if (missing) return true;
  double scale;
  unsigned bit;
  LinearUnit unit;
  switch (word.unit) {
    case '0':
      scale = 1e3, bit = kMetreBit, unit = LinearUnit::Metre;
      break;
    case '1':
      scale = 1e3, bit = kFootBit, unit = LinearUnit::Foot;
      break;
    case '6':
      scale = 1e4, bit = kMetreBit, unit = LinearUnit::Metre;
      break;
    case '7':
      scale = 1e4, bit = kFootBit, unit = LinearUnit::Foot;
      break;
    case '8':
      scale = 1e5, bit = kMetreBit, unit = LinearUnit::Metre;
      break;
    default:
      Warn(WarningKind::UnknownUnit, word.text.substr(0, 7));
      return false;
  }
  const double value = static_cast<double>(n) / scale;
  if (!PlausibleLength(value)) {
    Warn(WarningKind::DamagedRecord, word.text);
    return false;
  }
  if (result_.unit == LinearUnit::Unknown) result_.unit = unit;
  lineUnits_ |= bit;
  out = value;
  return true;
}

bool GsiReader::Angle(int wi, std::optional<double>& out) {
  out.reset();
  if (!Has(wi)) return true;
  const Word& word = words_[wi];
  std::int64_t n;
  bool missing;
  if (!Digits(word, n, missing)) return false;
  if (missing) return true;
  double value = static_cast<double>(n);
  switch (word.unit) {
    case '2':
      out = ToRadians(value / 1e5, AngleUnit::Gon);
      break;
    case '3':
      out = ToRadians(value / 1e5, AngleUnit::Degrees);
      break;
    case '5':
      out = ToRadians(value / 1e4, AngleUnit::Mil);
      break;
    case '4': {
      std::optional<double> degrees = ParsePackedDmsTenthsDegrees(word.data);
      if (!degrees) {
        Warn(WarningKind::NotDmsAngle, word.data);
        return false;
      }
      out = ToRadians(word.negative ? -*degrees : *degrees, AngleUnit::Degrees);
      break;
    }
    default:
      Warn(WarningKind::UnknownUnit, word.text.substr(0, 7));
      return false;
  }
  return true;
}

std::string_view GsiReader::Text(int wi) const {
  if (!Has(wi)) return {};
  const std::string_view data = words_[wi].data;
  if (data.empty()) return {};
  const std::size_t first = data.find_first_not_of('0');
  if (first == std::string_view::npos) return data.substr(data.size() - 1);  // "0"
  // Only zeros and dashes: a missing value.
  if (data[first] == '-' && data.find_first_not_of("0-", first) == std::string_view::npos)
    return {};
  return data.substr(first);
}

void GsiReader::Station(std::string_view name) {
  std::optional<double> e, n, h, i;
  if (!Linear(84, e) || !Linear(85, n) || !Linear(86, h) || !Linear(88, i)) return;
  if (lineUnits_ == (kMetreBit | kFootBit)) {
    Warn(WarningKind::MixedUnits, {});
    return;
  }
  std::optional<Xyz> at;
  if (e && n) at = Xyz{*e, *n, h};
  reduction_.SetStation(name, at, i.value_or(0), line_);
  reduction_.SetOriented();
  stationUnits_ = lineUnits_;
  Emit(name, Text(71), reduction_.StationAt(), PointKind::Station);
}

void GsiReader::Shot(std::string_view name, std::string_view code) {
  std::optional<double> hz, zenith, slope, horizontal, heightDiff, t, i;
  std::optional<double> e, n, h, stationE, stationN, stationH;
  if (!Angle(21, hz) || !Angle(22, zenith) || !Linear(31, slope) || !Linear(32, horizontal) ||
      !Linear(33, heightDiff) || !Linear(87, t) || !Linear(88, i) || !Linear(81, e) ||
      !Linear(82, n) || !Linear(83, h) || !Linear(84, stationE) || !Linear(85, stationN) ||
      !Linear(86, stationH)) {
    return;
  }
  bool observed = hz && ((slope && zenith) || (horizontal && (zenith || heightDiff)));
  if (!observed && !(e && n)) return;
  unsigned units = lineUnits_ | (observed ? stationUnits_ : 0u);
  if (units == (kMetreBit | kFootBit)) {
    Warn(WarningKind::MixedUnits, {});
    return;
  }

  if (observed && stationE && stationN) {
    // The shot names its own setup: it becomes the current station, with a row of its
    // own only when it is not the station already in use.
    Xyz setup{*stationE, *stationN, stationH};
    const Xyz& current = reduction_.StationAt();
    bool same = reduction_.HasStation() && reduction_.StationKnown() && current.e == setup.e &&
                current.n == setup.n && current.h == setup.h;
    if (!same) {
      reduction_.SetStation({}, setup, i.value_or(reduction_.InstrumentHeight()), line_);
      reduction_.SetOriented();
      stationUnits_ = lineUnits_;
      Emit({}, {}, setup, PointKind::Station);
    }
  }

  std::optional<Reduced> reduced;
  Observation shot;
  if (observed) {
    shot.hz = *hz;
    shot.vertical = zenith;
    shot.slope = slope;
    shot.horizontal = horizontal;
    shot.heightDiff = heightDiff;
    shot.targetHeight = t.value_or(0);
    shot.instrumentHeight = i;
    reduced = reduction_.Reduce(shot, line_);
  }
  if (!reduced) {
    if (e && n) Emit(name, code, Xyz{*e, *n, h}, PointKind::Coordinate);
    return;
  }
  if (slope && horizontal) reduction_.CheckHorizontalDistance(shot, line_);
  if (e && n) {
    Xyz instrument{*e, *n, h};
    reduction_.CheckAgainstInstrument(*reduced, instrument, line_);
    if (!instrument.h) instrument.h = reduced->at.h;
    Emit(name, code, instrument, PointKind::Observation);
  } else {
    Emit(name, code, reduced->at, PointKind::Observation);
  }
}

void GsiReader::Emit(std::string_view name, std::string_view code, const Xyz& at, PointKind kind) {
  AddPoint(result_, name, code, at, line_, kind);
}

// Lines that look like GSI blocks: blank-separated words of 15 or 23 characters, each
// with a two-digit index and a sign in column 7.
bool LooksLikeBlock(std::string_view line, bool& startsWithPointId) {
  if (!line.empty() && line.front() == '*') line.remove_prefix(1);
  startsWithPointId = line.size() >= 7 && line.substr(0, 2) == "11" && line[6] == '+';
  int words = 0;
  for (std::string_view word = NextToken(line); !word.empty(); word = NextToken(line)) {
    if ((word.size() != 15 && word.size() != 23) || !IsDigit(word[0]) || !IsDigit(word[1]) ||
        (word[6] != '+' && word[6] != '-')) {
      return false;
    }
    ++words;
  }
  return words > 0;
}

}  // namespace

ReadResult ReadGsi(std::string_view input, const ReadOptions& options) {
  ReadResult result;
  // A point's line holds two 15-character words at least.
  ReservePointPerLine(result, input, 32);
  GsiReader reader(options, result);
  FeedLines(input, reader);
  return result;
}

int DetectGsi(std::string_view input) {
  LineCursor cursor(input.substr(0, 64 * 1024));
  std::string_view line;
  long number;
  int seen = 0, matching = 0;
  bool pointId = false;
  while (seen < 50 && cursor.Next(line, number)) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (line.empty()) continue;
    ++seen;
    bool startsWithPointId;
    if (LooksLikeBlock(line, startsWithPointId)) {
      ++matching;
      pointId = pointId || startsWithPointId;
    }
  }
  if (seen == 0 || !pointId) return 0;
  return 95 * matching / seen;
}

}  // namespace survey
