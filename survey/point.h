#pragma once
// The one point model every reader produces and every writer takes. Names and codes are
// the input's bytes exactly as they came (GBK, Latin-1, anything): nothing here decodes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace survey {

enum class PointKind : std::uint8_t {
  Station,      // "ST": an instrument setup
  Coordinate,   // "PT": a coordinate record, keyed in, uploaded or computed by the instrument
  Observation,  // "PO": a point reduced from a shot
};

// "ST", "PT" or "PO".
const char* KindCode(PointKind kind);
// The reverse; nothing for any other text.
std::optional<PointKind> KindFromCode(std::string_view code);

struct Point {
  std::string name;
  std::string code;
  double e = 0;
  double n = 0;
  std::optional<double> h;  // none for a 2-D point or a shot whose height is unknown
  long line = 0;            // the record's first input line, from 1
  PointKind kind = PointKind::Coordinate;
};

// The linear unit the data declare. Coordinates are never converted: this only tells a
// writer which unit its numbers are in (GSI's unit digit, SDR's header).
enum class LinearUnit : std::uint8_t { Unknown, Metre, Foot, UsFoot };

}  // namespace survey
