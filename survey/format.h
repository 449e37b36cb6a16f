#pragma once
// The table of formats: one row per format, each with its name, its labels in English
// and Chinese, its file extensions, what it is to the window (an upload target, a list
// of points), a reader and/or a writer, and a detector. Adding a format is adding one
// file and one row in format_table.cpp; nothing else names a format.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "survey/point.h"
#include "survey/reduction.h"
#include "survey/warning.h"

namespace survey {

struct ReadResult {
  std::vector<Point> points;
  Warnings warnings;
  LinearUnit unit = LinearUnit::Unknown;
};

enum class MisfitReason {
  NameEmpty,
  NameTooLong,
  NameCharacters,  // a byte the target cannot hold (not ASCII, a blank, a comma ...)
  CodeTooLong,
  CodeCharacters,
  ValueTooLarge,  // too large for the field, 10^10 or more, or not a number
};

// A point the target cannot hold; nothing is written when there is one.
struct Misfit {
  long line = 0;
  std::string name;
  MisfitReason reason;
};

struct WriteContext {
  LinearUnit unit = LinearUnit::Unknown;
  std::string timestamp;  // for headers that carry one ("01-Mar-25 10:00"); empty: now
};

struct WriteResult {
  std::string bytes;
  std::vector<Misfit> misfits;
  Warnings warnings;  // names and codes the target made over; the bytes hold them so
};

using ReadFn = ReadResult (*)(std::string_view input, const ReadOptions& options);
using WriteFn = WriteResult (*)(std::span<const Point> points, const WriteContext& context);
// How sure the content is of this format, 0 (not at all) to 100; looks at the content
// only, never a file name.
using DetectFn = int (*)(std::string_view input);

// What a format is to those who offer it, beyond reading and writing; a row's traits
// are these bits or'ed together.
enum FormatTrait : unsigned {
  kUploadTarget = 1u << 0,  // an instrument takes it for stakeout: 生成上传数据 offers it
  kPointsFile = 1u << 1,    // a plain list of points (no observations), read as is
  kHoldsCodes = 1u << 2,    // a point's code is kept
  kHoldsHeights = 1u << 3,  // a point's height is kept
  // Records need not be lines: several may share one (a stream's blocks, XML elements).
  kRecordsShareLines = 1u << 4,
};

struct Format {
  std::string_view name;
  std::string_view description;  // the label in English, one line
  std::string_view label;        // the label in Chinese (UTF-8), as the window shows it
  // Without dots, lower case, separated by blanks; the first is the one a file is given.
  std::string_view extensions;
  unsigned traits = 0;
  ReadFn read = nullptr;
  WriteFn write = nullptr;
  DetectFn detect = nullptr;

  bool Has(FormatTrait trait) const { return (traits & trait) != 0; }
  std::string_view Extension() const { return extensions.substr(0, extensions.find(' ')); }
  // Whether ext (without its dot, in any case) is one of the format's extensions.
  bool UsesExtension(std::string_view ext) const;
};

std::span<const Format> Formats();
const Format* FindFormat(std::string_view name);
// A detector's score from which `auto` takes the format.
constexpr int kDetectThreshold = 50;
// The reader whose detector is surest among those with every trait asked for, or
// nothing when none reaches kDetectThreshold.
const Format* DetectFormat(std::string_view input, unsigned traits = 0);

}  // namespace survey
