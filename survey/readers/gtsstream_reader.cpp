// The STX/ETX block stream many total stations send: blocks of STX, data, a counter digit
// and a three-digit checksum (XOR of the data bytes and the counter digit), ETX. Blocks
// cut records anywhere, even inside a number, so the data of all blocks are joined first
// and then read as pieces: '_' plus a key character, running to the next '_'. A stream
// already joined (no STX) is read as it is.
//
// Stations carry neither coordinates nor orientation: each sits at the origin, ω = 0.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "survey/angle.h"
#include "survey/number.h"
#include "survey/readers/emit.h"
#include "survey/readers/readers.h"
#include "survey/reduction.h"

namespace survey {
namespace {

// STX opens a block and ETX closes it; EOT or Ctrl-Z ends the data.
constexpr char kStx = '\x02', kEtx = '\x03', kEot = '\x04', kCtrlZ = '\x1a';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The joined data, and where each block's data begin in it, with the block's line.
struct Joined {
  // The data of all blocks in order, without STX, trailers or ETX.
  std::string data;
  // Offsets into data are pushed in ascending order as data grows; several entries may share an
  // offset when a block or line is empty.
  std::vector<std::pair<std::size_t, long>> starts;

  // The entry after the last start not above offset carries its line. Example: starts
  // {(0,1),(12,3)}: offset 5 gives 1 and offset 12 gives 3. An offset before every start gives 1.
  long LineAt(std::size_t offset) const {
    auto after = std::upper_bound(starts.begin(), starts.end(), offset,
                                  [](std::size_t o, const auto& start) { return o < start.first; });
    return after == starts.begin() ? 1 : std::prev(after)->second;
  }
};

Joined Join(std::string_view input, Warnings& warnings) {
  Joined joined;
  // Without any STX the input is one joined stream: CR, LF or CRLF each end one line, are left out
  // of the data, and record where the next line's data begin.
  if (input.find(kStx) == std::string_view::npos) {
    // Already joined: line ends are not data.
    long line = 1;
    joined.starts.push_back({0, 1});
    for (std::size_t k = 0; k < input.size() && input[k] != kCtrlZ && input[k] != kEot; ++k) {
      char c = input[k];
      if (c == '\n' || c == '\r') {
        if (c == '\r' && k + 1 < input.size() && input[k + 1] == '\n') ++k;
        joined.starts.push_back({joined.data.size(), ++line});
        continue;
      }
      joined.data += c;
    }
    return joined;
  }
  // The data end at EOT or Ctrl-Z.
  input = input.substr(0, input.find_first_of(std::string_view("\x04\x1a", 2)));
  long line = 1;
  // No counter is checked until the first well-formed block has set the expectation.
  int expected = -1;
  std::size_t k = 0;
  // Counts LF and a lone CR, so CRLF advances the line once.
  auto countLines = [&](std::size_t from, std::size_t to) {
    for (std::size_t j = from; j < to; ++j) {
      if (input[j] == '\n' ||
          (input[j] == '\r' && (j + 1 >= input.size() || input[j + 1] != '\n'))) {
        ++line;
      }
    }
  };
  while (k < input.size()) {
    // Text between blocks is not data; only its line ends are counted.
    std::size_t stx = input.find(kStx, k);
    if (stx == std::string_view::npos) break;
    countLines(k, stx);
    // A block ends at the next ETX, or at the next STX when it was never closed.
    std::size_t end = input.find_first_of(std::string_view("\x02\x03", 2), stx + 1);
    std::string_view block = input.substr(stx + 1, end == std::string_view::npos
                                                       ? std::string_view::npos
                                                       : end - stx - 1);
    bool closed = end != std::string_view::npos && input[end] == kEtx;
    // A well-formed block is closed and ends in four digits: the counter and a three-digit
    // checksum. Any other block is kept whole, trailer and all, so none of its data are lost.
    if (!closed || block.size() < 4 || !IsDigit(block[block.size() - 4]) ||
        !IsDigit(block[block.size() - 3]) || !IsDigit(block[block.size() - 2]) ||
        !IsDigit(block.back())) {
      warnings.push_back({WarningKind::DamagedRecord, line, "block"});
      joined.starts.push_back({joined.data.size(), line});
      joined.data += block;
    } else {
      std::string_view data = block.substr(0, block.size() - 4);
      std::string_view trailer = block.substr(block.size() - 4);
      int counter = trailer[0] - '0';
      // Example: trailer "3087" gives counter 3 and checksum 87.
      int checksum = (trailer[1] - '0') * 100 + (trailer[2] - '0') * 10 + (trailer[3] - '0');
      // The XOR starts from the counter's character code, not its digit value, then takes every
      // data byte.
      unsigned sum = static_cast<unsigned char>(trailer[0]);
      for (unsigned char c : data) sum ^= c;
      // Counters run 0 to 9 and wrap; after a gap the expectation follows the counter received, so
      // one gap warns once. The warning carries the expected and received counters.
      if (expected >= 0 && counter != expected) {
        warnings.push_back(
            {WarningKind::BlockCounterGap, line, {}, double(expected), double(counter)});
      }
      if (static_cast<int>(sum) != checksum) {
        warnings.push_back({WarningKind::ChecksumMismatch, line, {}, double(counter)});
      }
      // Set even after a checksum mismatch: after 9 the next expected counter is 0.
      expected = (counter + 1) % 10;
      joined.starts.push_back({joined.data.size(), line});
      joined.data += data;
    }
    // After ETX the scan resumes past it; after an unclosed block it resumes at the STX that cut
    // it, so that block is read next.
    std::size_t next = end == std::string_view::npos ? input.size() : end + (closed ? 1 : 0);
    // Lines inside the block are counted so the next block's starting line is right.
    countLines(stx, next);
    k = next;
  }
  return joined;
}

// Fixed-width digits of a body; nothing when any is not a digit.
std::optional<std::int64_t> DigitsAt(std::string_view body, std::size_t from, std::size_t count) {
  if (body.size() < from + count) return std::nullopt;
  std::int64_t n = 0;
  for (char c : body.substr(from, count)) {
    if (!IsDigit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Seven characters: with flag 'd' a packed DMS value read as degrees, otherwise an integer in
// 1/10000 gon, so "1000000" is 100 gon.
std::optional<double> AngleAt(std::string_view body, std::size_t from, char flag) {
  if (body.size() < from + 7) return std::nullopt;
  std::string_view digits = body.substr(from, 7);
  if (flag == 'd') {
    std::optional<double> degrees = ParsePackedDmsDegrees(digits);
    return degrees ? std::optional<double>(ToRadians(*degrees, AngleUnit::Degrees)) : std::nullopt;
  }
  std::optional<std::int64_t> n = DigitsAt(body, from, 7);
  if (!n) return std::nullopt;
  return ToRadians(static_cast<double>(*n) / 1e4, AngleUnit::Gon);
}

// Run splits the joined data into pieces and Piece handles each in turn. A setup and a shot stay
// open until the next setup, the next shot or the end of data closes them, so the pieces of one
// record may arrive in any order.
class StreamReader {
 public:
  StreamReader(const Joined& joined, const ReadOptions& options, ReadResult& result)
      : joined_(joined), result_(result), reduction_(options, result) {}

  void Run();

 private:
  // One target, built from its '+', ' ', '*' and ',' pieces.
  struct Shot {
    bool open = false;
    long line = 0;
    std::string name, code;
    double t = 0;
    char mode = 0;  // '?', '<', 'U'/'W' (coordinates), or 0 for none yet
    std::string_view body;
    std::optional<double> x, y, z;  // coordinate pieces, mm
  };
  // A setup from its '\'', '(' and ')' pieces; it stays open until the first shot or the next
  // setup emits it.
  struct Setup {
    bool open = false;
    long line = 0;
    std::string name, code;
    double i = 0;
  };

  void Piece(char key, std::string_view value, long line);
  void OpenStation();
  void CloseShot();
  void Measured(Shot& shot);
  void Warn(WarningKind kind, long line, std::string_view text = {}) {
    result_.warnings.push_back({kind, line, std::string(text)});
  }

  const Joined& joined_;
  ReadResult& result_;
  Reduction reduction_;
  Setup setup_;
  Shot shot_;
  // The unverified coordinate-piece layout is warned about at most once per read.
  bool layoutWarned_ = false;
};

// A piece is '_', a key character, and everything up to the next '_'. Example: "_+P1_ ?+…" gives
// key '+' with "P1", then key ' ' with "?+…". Each piece takes the line of the block where its '_'
// lies, and a final lone '_' is dropped.
void StreamReader::Run() {
  std::string_view data = joined_.data;
  std::size_t at = data.find('_');
  while (at != std::string_view::npos && at + 1 < data.size()) {
    std::size_t next = data.find('_', at + 1);
    std::string_view value = data.substr(at + 2, next == std::string_view::npos
                                                     ? std::string_view::npos
                                                     : next - at - 2);
    Piece(data[at + 1], value, joined_.LineAt(at));
    at = next;
  }
  // The last shot is closed first; then a setup that never had a shot is still emitted.
  CloseShot();
  if (setup_.open) OpenStation();
}

void StreamReader::Piece(char key, std::string_view value, long line) {
  switch (key) {
    case '\'':
      // A new setup closes the open shot and emits the previous setup if no shot has emitted it
      // yet.
      CloseShot();
      if (setup_.open) OpenStation();
      setup_ = Setup{true, line, std::string(Trim(value)), {}, 0};
      break;
    case '(':
      if (setup_.open) setup_.code.assign(Trim(value));
      break;
    case ')': {
      std::optional<double> i = ParseDecimal(value);
      // A blank height is silent; a bad one warns, and either way an open setup's height becomes
      // 0.
      if (!i && !Trim(value).empty()) Warn(WarningKind::DamagedRecord, line, "_)");
      if (setup_.open) setup_.i = i.value_or(0);
      break;
    }
    case '+':
      CloseShot();
      // The first shot of a setup emits the station before the shot; open then goes false, so
      // later shots do not emit it again.
      if (setup_.open) OpenStation();
      shot_ = Shot{};
      shot_.open = true;
      shot_.line = line;
      shot_.name.assign(Trim(value));
      break;
    case ' ': {
      if (!shot_.open || Trim(value).empty()) break;  // '_' and blanks: padding
      char first = value.front();
      // Coordinate pieces count only after a 'U' or 'W' body. The value is stored even when it
      // fails to parse, so a bad piece clears an earlier one.
      if ((first == 'x' || first == 'y' || first == 'z') &&
          (shot_.mode == 'U' || shot_.mode == 'W')) {
        std::optional<double> v = ParseDecimal(value.substr(1));
        if (!v) Warn(WarningKind::DamagedRecord, shot_.line, value.substr(0, 1));
        (first == 'x' ? shot_.x : first == 'y' ? shot_.y : shot_.z) = v;
      } else if (shot_.mode == 0) {
        shot_.mode = first;
        shot_.body = value;
      }
      break;
    }
    case '*':
      if (shot_.open) shot_.code.assign(Trim(value));
      break;
    case ',': {
      std::optional<double> t = ParseDecimal(value);
      if (!t && !Trim(value).empty()) Warn(WarningKind::DamagedRecord, line, "_,");
      if (shot_.open) shot_.t = t.value_or(0);
      break;
    }
    default:
      break;  // padding ('_' then blanks) and pieces not understood
  }
}

// The station has no coordinates and is marked oriented with ω = 0, so shots are placed relative
// to the origin.
void StreamReader::OpenStation() {
  setup_.open = false;
  reduction_.SetStation(setup_.name, std::nullopt, setup_.i, setup_.line);
  reduction_.SetOriented();  // ω = 0: the unknown-station warning already says it
  const Xyz& at = reduction_.StationAt();
  AddPoint(result_, setup_.name, setup_.code, at, setup_.line, PointKind::Station);
}

void StreamReader::CloseShot() {
  if (!shot_.open) return;
  shot_.open = false;
  switch (shot_.mode) {
    case '?':
      Measured(shot_);
      break;
    case '<':
    case 0:
      break;  // angles only, or nothing measured: no point
    case 'U':
    case 'W':
      // x and y are required and z is optional. The values are millimetres, with x as northing and
      // y as easting: x = 1234567 and y = 7654321 give E 7654.321 and N 1234.567.
      if (!shot_.x || !shot_.y) {
        Warn(WarningKind::DamagedRecord, shot_.line, shot_.name);
        break;
      }
      if (!layoutWarned_) Warn(WarningKind::UnverifiedLayout, shot_.line, "coordinate pieces");
      layoutWarned_ = true;
      AddPoint(result_, shot_.name, shot_.code,
               Xyz{*shot_.y / 1000, *shot_.x / 1000,
                   shot_.z ? std::optional<double>(*shot_.z / 1000) : std::nullopt},
               shot_.line, PointKind::Coordinate);
      break;
    default:
      // Any other body kind is warned once per shot, with its mode character as the text.
      Warn(WarningKind::UnsupportedRecord, shot_.line, std::string_view(&shot_.mode, 1));
  }
}

// "?+sssssssssu zzzzzzz+hhhhhhhf+dddddddd…", positions counted from the '?' at 0.
void StreamReader::Measured(Shot& shot) {
  std::string_view body = shot.body;
  // Slope distance is read from positions 2–9 and horizontal distance from 28–35, both in
  // millimetres; the unit character is at 10, the angle flag at 26, zenith at 11–17 and direction
  // at 19–25.
  std::optional<std::int64_t> slope = DigitsAt(body, 2, 8), horizontal = DigitsAt(body, 28, 8);
  char unit = body.size() > 10 ? body[10] : 0;
  char flag = body.size() > 26 ? body[26] : 0;
  std::optional<double> zenith = AngleAt(body, 11, flag), hz = AngleAt(body, 19, flag);
  // The horizontal distance is the only optional field; everything else must be present and valid,
  // or the shot is warned as damaged and skipped.
  if (!slope || (unit != 'm' && unit != 'f') || (flag != 'd' && flag != 'g') || !zenith || !hz) {
    Warn(WarningKind::DamagedRecord, shot.line, shot.name);
    return;
  }
  // The first valid shot sets the file's unit; later shots in another unit do not change it.
  if (result_.unit == LinearUnit::Unknown)
    result_.unit = unit == 'm' ? LinearUnit::Metre : LinearUnit::Foot;
  Observation observation;
  observation.hz = *hz;
  observation.vertical = zenith;
  // Millimetres to units: 00012345 gives 12.345.
  observation.slope = static_cast<double>(*slope) / 1000;
  if (horizontal) observation.horizontal = static_cast<double>(*horizontal) / 1000;
  observation.targetHeight = shot.t;
  std::optional<Reduced> reduced = reduction_.Reduce(observation, shot.line);
  if (!reduced) return;
  // The horizontal distance is checked only for shots that reduced and that carry one.
  if (horizontal) reduction_.CheckHorizontalDistance(observation, shot.line);
  AddPoint(result_, shot.name, shot.code, reduced->at, shot.line, PointKind::Observation);
}

}  // namespace

// The reader holds joined by reference and shot bodies point into it, so it must live until Run
// returns.
ReadResult ReadGtsStream(std::string_view input, const ReadOptions& options) {
  ReadResult result;
  Joined joined = Join(input, result.warnings);
  StreamReader reader(joined, options, result);
  reader.Run();
  return result;
}

int DetectGtsStream(std::string_view input) {
  // Only the first 64 KiB are examined.
  std::string_view head = input.substr(0, 64 * 1024);
  std::size_t stx = head.find(kStx);
  // Scores 95 when the first STX is followed directly by a station or target piece.
  if (stx != std::string_view::npos && stx + 2 < head.size() && head[stx + 1] == '_' &&
      (head[stx + 2] == '\'' || head[stx + 2] == '+')) {
    return 95;
  }
  // Without that block start, a target piece followed later by a measurement body suggests the
  // joined form, scoring 80.
  std::size_t target = head.find("_+");
  if (target != std::string_view::npos && head.find("_ ?+", target) != std::string_view::npos)
    return 80;
  return 0;
}

}  // namespace survey
