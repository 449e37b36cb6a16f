#pragma once
// The command line of tevra-survey. A usage error is a message, not an exit: main
// decides what to print and returns 2.
#include <string>

#include "survey/format.h"

namespace survey_cli {

enum class Command { Help, Version, Formats, Read, Convert };

struct Options {
  Command command = Command::Help;
  const survey::Format* format = nullptr;  // nothing: detect from the content
  const survey::Format* target = nullptr;  // convert's --to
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
