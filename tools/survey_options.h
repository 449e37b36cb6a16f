#pragma once
// The command line of tevra-survey. A usage error is a message, not an exit: main
// decides what to print and returns 2.
#include <optional>
#include <string>
#include <vector>

#include "geo/crs.h"
#include "geo/gis_formats.h"
#include "geo/site_fit.h"
#include "survey/format.h"

namespace survey_cli {

enum class Command { Help, Version, Formats, Crs, Read, Convert, Fit };

struct Options {
  Command command = Command::Help;
  const survey::Format* format = nullptr;      // nothing: detect from the content
  const survey::Format* target = nullptr;      // convert's --to, from survey's table
  const geo::GisFormat* gis_target = nullptr;  // or from the GIS formats (one of the two)
  std::optional<geo::Crs> crs;                 // --crs; nothing: a local grid
  std::string transform;                       // --transform PARAMS: the file's name
  std::vector<std::string> words;              // crs WORD...
  // fit LOCAL GRID: input is LOCAL.
  std::string grid;
  std::optional<geo::HeightMode> heights;  // nothing: shift where both files have heights
  double tolerance = 0.03;
  std::string parameters_out;  // -o PARAMS
  survey::ReadOptions read;
  std::string input;
  std::string output;
};

struct Parsed {
  Options options;
  std::string error;  // empty when the command line is good
};

Parsed ParseOptions(int argc, char** argv);
const char* UsageText();

}  // namespace survey_cli
