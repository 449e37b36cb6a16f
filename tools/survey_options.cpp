#include "tools/survey_options.h"

#include <string_view>
#include <vector>

#include "survey/number.h"
#include "survey/origin.h"

namespace survey_cli {
namespace {

std::string UnknownFormat(std::string_view name) {
  return "unknown format '" + std::string(name) + "' ('tevra-survey formats' lists them)";
}

}  // namespace

const char* UsageText() {
  return "Usage: tevra-survey formats\n"
         "       tevra-survey read [--format NAME] [--origin E,N,H] INPUT\n"
         "       tevra-survey convert --to NAME [--format NAME] [--origin E,N,H] INPUT OUTPUT\n"
         "\n"
         "Reads survey instrument data into points, reduces observations to coordinates\n"
         "and writes them in another format. INPUT or OUTPUT '-' is standard input or\n"
         "output.\n"
         "\n"
         "  formats          list the formats: name, r/w/rw, description\n"
         "  read             print the points as CSV (name,code,kind,E,N,H,line)\n"
         "  convert          write the points in the format given by --to\n"
         "  --format NAME    read INPUT as NAME instead of detecting its format\n"
         "  --to NAME        the format to write\n"
         "  --origin E,N,H   where a station without coordinates sits (default 0,0,0)\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "Exit status: 0 points read and written, 1 input or output failed, 2 usage error.\n";
}

Parsed ParseOptions(int argc, char** argv) {
  Parsed parsed;
  Options& o = parsed.options;
  std::vector<std::string_view> positional;
  std::string_view formatName, targetName;
  bool onlyPositional = false;
  auto fail = [&](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (onlyPositional || arg == "-" || arg.substr(0, 1) != "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      o.command = Command::Help;
      return parsed;
    }
    if (arg == "--version") {
      o.command = Command::Version;
      return parsed;
    }
    // --name VALUE or --name=VALUE
    std::string_view name = arg, value;
    bool hasValue = false;
    if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    if (name != "--format" && name != "--to" && name != "--origin") {
      return fail("unknown option '" + std::string(arg) + "'");
    }
    if (!hasValue) {
      if (i + 1 >= argc) return fail("option '" + std::string(name) + "' needs a value");
      value = argv[++i];
    }
    if (value.empty()) return fail("option '" + std::string(name) + "' needs a value");
    if (name == "--format") formatName = value;
    if (name == "--to") targetName = value;
    if (name == "--origin") {
      const auto origin = survey::ParseOrigin(value);
      if (!origin)
        return fail("--origin wants E,N,H or E,N (height unknown), not '" + std::string(value) +
                    "'");
      o.read.origin = *origin;
    }
  }

  if (positional.empty()) return fail("no command given");
  const std::string_view command = positional.front();
  positional.erase(positional.begin());
  std::size_t files = 0;
  if (command == "formats") {
    o.command = Command::Formats;
  } else if (command == "read") {
    o.command = Command::Read;
    files = 1;
  } else if (command == "convert") {
    o.command = Command::Convert;
    files = 2;
  } else {
    return fail("unknown command '" + std::string(command) + "'");
  }
  if (positional.size() != files) {
    return fail("'" + std::string(command) + "' takes " +
                (files == 0   ? "no file"
                 : files == 1 ? "one file, INPUT"
                              : "INPUT and OUTPUT"));
  }
  if (files >= 1) o.input = positional[0];
  if (files == 2) o.output = positional[1];
  if (o.command == Command::Formats && (!formatName.empty() || !targetName.empty())) {
    return fail("'formats' takes no options");
  }

  if (!formatName.empty() && formatName != "auto") {
    o.format = survey::FindFormat(formatName);
    if (!o.format) return fail(UnknownFormat(formatName));
    if (!o.format->read) return fail("format '" + std::string(formatName) + "' has no reader");
  }
  if (o.command == Command::Convert) {
    if (targetName.empty()) return fail("'convert' needs --to NAME");
    o.target = survey::FindFormat(targetName);
    if (!o.target) return fail(UnknownFormat(targetName));
    if (!o.target->write) return fail("format '" + std::string(targetName) + "' has no writer");
  } else if (!targetName.empty()) {
    return fail("--to belongs to 'convert'");
  }
  return parsed;
}

}  // namespace survey_cli
