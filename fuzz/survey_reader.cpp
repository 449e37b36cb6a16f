// One survey reader on any bytes, compiled once per reader (SURVEY_READER names it). No
// crash, hang or unbounded growth; every line it names lies in the input; the points
// survive TEVRA's own CSV and come back with the same names, codes and kinds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz_check.h"
#include "survey/format.h"
#include "survey/lines.h"
#include "survey/readers/readers.h"
#include "survey/writers/writers.h"

namespace {

const survey::Format* reader = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  reader = survey::FindFormat(SURVEY_READER);
  if (!reader) {
    std::fprintf(stderr, "no format named %s: a fixture folder names its reader\n", SURVEY_READER);
    std::abort();
  }
  if (!reader->read) {
    // A writer's folder of fixtures: there is nothing here to read.
    std::fprintf(stderr, "%s has no reader; nothing to fuzz\n", SURVEY_READER);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (reader->detect) {
    const int score = reader->detect(input);
    FUZZ_CHECK(score >= 0 && score <= 100);
  }
  const survey::ReadResult result = reader->read(input, survey::ReadOptions{});

  long lines = 0;
  survey::LineCursor cursor(input);
  std::string_view line;
  while (cursor.Next(line, lines)) {
  }
  // A line makes at most a station row and a point; where records may share a line
  // (blocks that a stream sends on one line, XML), each point takes two bytes at least
  // (the stream's "_'"). Bounded warnings per byte.
  const bool lineRecords = !reader->Has(survey::kRecordsShareLines);
  FUZZ_CHECK(result.points.size() <=
             (lineRecords ? 2 * static_cast<std::size_t>(lines) : size / 2) + 2);
  FUZZ_CHECK(result.warnings.size() <= 4 * size + 16);
  for (const survey::Point& p : result.points) FUZZ_CHECK(p.line >= 1 && p.line <= lines + 1);
  for (const survey::Warning& w : result.warnings) FUZZ_CHECK(w.line >= 0 && w.line <= lines + 1);

  const survey::WriteResult csv = survey::WriteCsv(result.points, {});
  FUZZ_CHECK(csv.misfits.empty());
  const survey::ReadResult back = survey::ReadCsv(csv.bytes, {});
  FUZZ_CHECK(back.warnings.empty());
  FUZZ_CHECK(back.points.size() == result.points.size());
  for (std::size_t i = 0; i < back.points.size(); ++i) {
    FUZZ_CHECK(back.points[i].name == result.points[i].name);
    FUZZ_CHECK(back.points[i].code == result.points[i].code);
    FUZZ_CHECK(back.points[i].kind == result.points[i].kind);
    FUZZ_CHECK(back.points[i].h.has_value() == result.points[i].h.has_value());
  }
  return 0;
}
