#pragma once
// The table of formats: one row per format, each with its name, a one-line description,
// a reader and/or a writer, and a detector. Adding a format is adding one file and one
// row in format_table.cpp; nothing else names a format.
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

struct Format {
  std::string_view name;
  std::string_view description;  // one line, English
  std::string_view extension;    // without the dot, for save dialogs
  ReadFn read = nullptr;
  WriteFn write = nullptr;
  DetectFn detect = nullptr;
};

std::span<const Format> Formats();
const Format* FindFormat(std::string_view name);
// A detector's score from which `auto` takes the format.
constexpr int kDetectThreshold = 50;
// The reader whose detector is surest, or nothing when none reaches kDetectThreshold.
const Format* DetectFormat(std::string_view input);

}  // namespace survey
