#pragma once
// What a reader has to say about its input, a writer about what it had to change, or the
// window about carrying the points into a coordinate system, as a kind and its values,
// never as a sentence: the command words it in English, the window in Chinese.
#include <cstdint>
#include <string>
#include <vector>

namespace survey {

enum class WarningKind : std::uint8_t {
  DamagedRecord,          // text: the record type or field at fault
  NotDmsAngle,            // text: the angle text
  UnknownUnit,            // text: the unit digit or word
  MixedUnits,             // a computation would mix metres and feet: no point
  StationUnknown,         // text: station name; placed at the origin
  NoStation,              // a shot before any station: reduced from the origin
  StationNotOriented,     // text: station name; ω = 0
  InstrumentMismatch,     // a: horizontal difference, b: height difference (data's unit)
  HorizontalDistanceOff,  // a: recomputed minus recorded horizontal distance
  ScaleFactor,            // a: the declared factor, not applied
  ChecksumMismatch,       // a: block counter; the block's data are still used
  BlockCounterGap,        // a: expected counter, b: counter found
  ColumnsMaySwapped,      // E looks like a northing and N like an easting
  UnsupportedRecord,      // text: record kind skipped (offsets, resections, reduced obs.)
  UnsupportedSetting,     // text: a setting the engine cannot honour (angle direction ...)
  DefaultSettings,        // text: what was assumed (units, vertical kind, coordinate order)
  UnverifiedLayout,       // text: the layout read on a guess
  NotGbk,                 // a text had characters with no GBK form: written as "?"
  SwappedAxes,            // the file's coordinates were read easting first
  VerticalKindUnknown,    // text: the vertical kind; assumed zenith
  NewSetupSuspected,      // instrument height changed without a new station
  ReductionOutOfRange,    // a shot reduced to no finite coordinate below 10^10: no point
  // What a writer changed; line: the first point it happened to.
  NameReplaced,     // text: a name's bytes, neither UTF-8 nor GBK; some became U+FFFD
  CodeReplaced,     // text: a code's bytes, neither UTF-8 nor GBK; some became U+FFFD
  CodeAsLayer,      // text: a code, detail: the layer name it became
  CodesShareLayer,  // text: a code, detail: the earlier code on its layer (empty: no code)
  // What carrying the points into a named coordinate system found (the window's panel).
  // detail: the system's name; a point's own warning leaves it out (a wrong zone can make
  // one of every point, and the panel names the system anyway).
  CrsUnitRefused,     // a: the data's LinearUnit, text: the CRS's unit as PROJ names it
  CrsUnitTaken,       // the data declare no unit; text: the CRS's unit as PROJ names it
  CrsNoWay,           // no way to WGS 84; text: PROJ's reason
  CrsZoneNumber,      // text: point name, a: its easting, b: the CRS's zone number (0: none)
  CrsNotTransformed,  // text: point name; PROJ gave no position
  CrsOutsideArea,     // text: point name; outside the CRS's area of use
  CrsBallpark,        // only a ballpark operation to WGS 84: off by tens of metres or more
};

struct Warning {
  WarningKind kind;
  long line = 0;     // 0: about the whole input
  std::string text;  // bytes from the input, where the kind names one
  double a = 0;
  double b = 0;
  std::string detail{};  // a second text, where the kind names two
};

using Warnings = std::vector<Warning>;

}  // namespace survey
