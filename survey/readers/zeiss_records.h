#pragma once
// What Zeiss M5, R4, R5 and REC500 share once a line is split: a point record (name,
// code, typed values) or a text record whose values persist. Values go by their type,
// never their position: X is North, Y is East, and instruments order them differently.
// A measurement followed by a record of the same name with X/Y is one shot whose point
// takes the instrument's coordinates, checked against the recomputed shot.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "survey/format.h"

namespace survey {

struct ZeissValue {
  std::string_view type;   // "X", "Hz", "SD", "th" ...
  std::string_view value;  // decimal or DMS text
  std::string_view unit;   // "m", "ft", "gon", "grd", "deg", "DMS", "mil"; may be empty
};

// A value block, `|`-separated in M5, R4 and R5: the type in its first two characters,
// then the value and the unit.
ZeissValue ZeissValueBlock(std::string_view block);

struct ZeissRecord {
  bool text = false;  // TI / TR: settings that persist
  std::string_view name;
  std::string_view code;
  bool station = false;  // marker S
  std::array<ZeissValue, 8> values{};
  std::size_t count = 0;
  long line = 0;
};

class ZeissRecords {
 public:
  explicit ZeissRecords(const ReadOptions& options);
  void Add(const ZeissRecord& record);
  ReadResult Finish();
  Warnings& warnings() { return result_.warnings; }

 private:
  struct Pending {
    std::string name;
    std::string code;
    Observation shot;
    bool reducible = false;
    long line = 0;
  };

  std::optional<double> Angle(const ZeissValue& v, long line);
  void Flush();

  ReadResult result_;
  Reduction reduction_;
  double targetHeight_ = 0;
  bool angleDefaultWarned_ = false;
  std::optional<Pending> pending_;
};

}  // namespace survey
