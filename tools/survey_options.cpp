/*
 * Parses the command line into Options in stages. Gather walks argv once, applying each option
 * through the kOptions table and keeping the positional words. TakeCommand, TakeGeoOptions and
 * TakeFormats then check the command word, the file count and which options belong to that
 * command. The order is needed: TakeGeoOptions builds o.crs before TakeFormats, because TakeTarget
 * picks the writer and refuses some GIS formats according to whether a CRS was given. The first
 * error ends the chain and becomes Parsed::error, while --help and --version end it with no error.
 */
#include "tools/survey_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "survey/origin.h"

namespace survey_cli {
namespace {

std::string UnknownFormat(std::string_view name) {
  return "unknown format '" + std::string(name) + "' ('tevra-survey formats' lists them)";
}

}  // namespace

// The text is a string literal with static storage, so callers print it and never free it.
const char* UsageText() {
  return "Usage: tevra-survey formats\n"
         "       tevra-survey crs WORD...\n"
         "       tevra-survey read [--format NAME] [--origin E,N,H] [--transform PARAMS]\n"
         "                         [--crs CRS] INPUT\n"
         "       tevra-survey convert --to NAME [--format NAME] [--origin E,N,H]\n"
         "                         [--transform PARAMS] [--crs CRS] INPUT OUTPUT\n"
         "       tevra-survey fit [--format NAME] [--heights none|shift|plane]\n"
         "                         [--tolerance T] [-o PARAMS] LOCAL GRID\n"
         "\n"
         "Reads survey instrument data into points, reduces observations to coordinates\n"
         "and writes them in another format. INPUT or OUTPUT '-' is standard input or\n"
         "output.\n"
         "\n"
         "  formats          list the formats: name, r/w/rw, description\n"
         "  crs              list the EPSG coordinate systems whose code or name holds\n"
         "                   every WORD (case ignored): code, tab, name\n"
         "  read             print the points as CSV (name,code,kind,E,N,H,line)\n"
         "  convert          write the points in the format given by --to\n"
         "  fit              fit the four parameters that carry LOCAL's points onto GRID's\n"
         "                   by the points both name; print them and the residuals\n"
         "  --format NAME    read INPUT as NAME instead of detecting its format\n"
         "  --to NAME        the format to write\n"
         "  --origin E,N,H   where a station without coordinates sits (default 0,0,0)\n"
         "  --crs CRS        the data's coordinate system: EPSG:4548, a PROJ string, WKT\n"
         "  --transform PARAMS  carry the points onto the grid by the parameters that\n"
         "                   'fit -o' wrote, before --crs and the writer\n"
         "  --heights MODE   fit heights: none, shift (default where both have heights)\n"
         "                   or plane (three points or more)\n"
         "  --tolerance T    mark a residual above T (default 0.03, the data's unit)\n"
         "  -o PARAMS        write the parameters to PARAMS (key=value lines)\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "Exit status: 0 points read and written, 1 input or output failed, 2 usage error.\n";
}

namespace {

// What the command line said before it is checked as a whole.
struct Gathered {
  // Views into argv, whose strings last as long as the program. The command word comes first and
  // the files follow, whatever options sit between them.
  std::vector<std::string_view> positional;
  std::string_view formatName;
  std::string_view targetName;
  // Kept as text so that it is turned into a Crs only after the command is known to take --crs.
  std::string_view crsText;
  bool fitOptions = false;  // --heights, --tolerance or -o given
};

// An option's effect on what was gathered: nothing, or the usage error.
using Apply = std::optional<std::string> (*)(std::string_view value, Gathered&, Options&);

// A row with a command takes no value and has a null apply; Gather returns before apply is reached
// for such rows.
struct OptionRow {
  std::string_view name;
  bool takesValue;
  Apply apply;
  std::optional<Command> command{};  // --help and --version end the parse with their command
};

// Option names are unique, so the first match in FindOption is the only one.
const OptionRow kOptions[] = {
    {"--help", false, nullptr, Command::Help},
    {"-h", false, nullptr, Command::Help},
    {"--version", false, nullptr, Command::Version},
    {"--format", true,
     [](std::string_view value, Gathered& g, Options&) -> std::optional<std::string> {
       g.formatName = value;
       return std::nullopt;
     }},
    {"--to", true,
     [](std::string_view value, Gathered& g, Options&) -> std::optional<std::string> {
       g.targetName = value;
       return std::nullopt;
     }},
    {"--origin", true,
     [](std::string_view value, Gathered&, Options& o) -> std::optional<std::string> {
       const auto origin = survey::ParseOrigin(value);
       if (!origin)
         return "--origin wants E,N,H or E,N (height unknown), not '" + std::string(value) + "'";
       o.read.origin = *origin;
       return std::nullopt;
     }},
    {"--crs", true,
     [](std::string_view value, Gathered& g, Options&) -> std::optional<std::string> {
       g.crsText = value;
       return std::nullopt;
     }},
    {"--transform", true,
     [](std::string_view value, Gathered&, Options& o) -> std::optional<std::string> {
       o.transform = value;
       return std::nullopt;
     }},
    {"--heights", true,
     [](std::string_view value, Gathered& g, Options& o) -> std::optional<std::string> {
       g.fitOptions = true;
       // An unknown mode leaves o.heights empty, which is the failure test; fitOptions is set
       // regardless, but the error ends the parse either way.
       o.heights = geo::HeightModeFromName(value);
       if (!o.heights)
         return "--heights wants none, shift or plane, not '" + std::string(value) + "'";
       return std::nullopt;
     }},
    {"--tolerance", true,
     [](std::string_view value, Gathered& g, Options& o) -> std::optional<std::string> {
       g.fitOptions = true;
       // Copied because strtod needs a NUL-terminated string and a view from "--tolerance=0.5" is
       // a piece of argv. The end check rejects trailing text such as "0.03m", isfinite rejects
       // "inf" and "nan", and the last test rejects "-1".
       const std::string text(value);
       char* end = nullptr;
       o.tolerance = std::strtod(text.c_str(), &end);
       if (end != text.c_str() + text.size() || !std::isfinite(o.tolerance) || o.tolerance < 0)
         return "--tolerance wants a length of 0 or more, not '" + text + "'";
       return std::nullopt;
     }},
    {"-o", true,
     [](std::string_view value, Gathered& g, Options& o) -> std::optional<std::string> {
       g.fitOptions = true;
       o.parameters_out = value;
       return std::nullopt;
     }},
};

// In the --name=VALUE form only rows that take a value match, so "--help=x" finds no row and is
// reported as an unknown option; without '=', any row of that name matches.
const OptionRow* FindOption(std::string_view name, bool withValue) {
  for (const OptionRow& row : kOptions)
    if (row.name == name && (row.takesValue || !withValue)) return &row;
  return nullptr;
}

// Goes through argv once: positional words (file names as argv's bytes) are kept, each
// option is applied as it comes. Stops at --help or --version, or at the first error.
std::optional<std::string> Gather(int argc, char** argv, Gathered& g, Options& o, bool& done) {
  // After "--", every word is positional, even one that starts with '-'.
  bool onlyPositional = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" is the name for standard input or output, so it is kept as a file rather than
    // read as an option.
    if (onlyPositional || arg == "-" || arg.substr(0, 1) != "-") {
      g.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    // --name VALUE or --name=VALUE
    const std::size_t eq = arg.find('=');
    // Without '=', eq is npos and substr takes the whole word, e.g. "--origin"; with it,
    // "--origin=1,2,3" splits into the name "--origin" and the value "1,2,3".
    const std::string_view name = arg.substr(0, eq);
    const OptionRow* row = FindOption(name, eq != std::string_view::npos);
    if (!row) return "unknown option '" + std::string(arg) + "'";
    // Positional words are not checked yet, so "tevra-survey bogus --help" prints the help; words
    // after the flag are never read.
    if (row->command) {
      o.command = *row->command;
      done = true;
      return std::nullopt;
    }
    std::string_view value;
    if (eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
      // The next word is taken as the value even if it starts with '-', so "--origin -5,3,0" gives
      // a negative easting.
      value = argv[++i];
    } else {
      return "option '" + std::string(name) + "' needs a value";
    }
    // Both "--to=" and "--to ''" end here, so no apply function ever sees an empty value.
    if (value.empty()) return "option '" + std::string(name) + "' needs a value";
    if (auto error = row->apply(value, g, o)) return error;
  }
  return std::nullopt;
}

// The command word and the number of files it takes.
std::optional<std::string> TakeCommand(Gathered& g, Options& o) {
  // The command word is the first positional word wherever it stands, e.g. "--to csv convert a b"
  // gives convert with files a and b.
  if (g.positional.empty()) return "no command given";
  const std::string_view command = g.positional.front();
  g.positional.erase(g.positional.begin());
  std::size_t files = 0;
  if (command == "formats") {
    o.command = Command::Formats;
  } else if (command == "crs") {
    o.command = Command::Crs;
    // Every word after 'crs' is a search word, so no file count applies.
    if (g.positional.empty()) return "'crs' takes one WORD or more";
    o.words.assign(g.positional.begin(), g.positional.end());
    return std::nullopt;
  } else if (command == "fit") {
    o.command = Command::Fit;
    files = 2;
  } else if (command == "read") {
    o.command = Command::Read;
    files = 1;
  } else if (command == "convert") {
    o.command = Command::Convert;
    files = 2;
  } else {
    return "unknown command '" + std::string(command) + "'";
  }
  // e.g. 'convert' with one file gives "'convert' takes INPUT and OUTPUT", and 'formats' with any
  // word left gives "takes no file".
  if (g.positional.size() != files) {
    return "'" + std::string(command) + "' takes " +
           (files == 0                  ? "no file"
            : files == 1                ? "one file, INPUT"
            : o.command == Command::Fit ? "LOCAL and GRID"
                                        : "INPUT and OUTPUT");
  }
  if (files >= 1) o.input = g.positional[0];
  // The second file is GRID for fit and OUTPUT for convert.
  if (files == 2) (o.command == Command::Fit ? o.grid : o.output) = g.positional[1];
  return std::nullopt;
}

// Whether name ends in '.' and one of extensions (blank-separated, lower case), in any case.
bool EndsInExtension(std::string_view name, std::string_view extensions) {
  // Only the part after the last dot counts, so "a.tar.gz" gives "gz"; a name without a dot never
  // matches.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot + 1));
  // Lower-cased so that "OUT.SHP" matches a listed "shp".
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t start = 0;
  // Walks the blank-separated list, e.g. "gpkg shp": start 0 gives "gpkg", start 5 gives "shp",
  // then start 9 exceeds the size of 8 and the loop ends.
  while (start <= extensions.size()) {
    const std::size_t end = std::min(extensions.find(' ', start), extensions.size());
    if (extensions.substr(start, end - start) == ext) return true;
    start = end + 1;
  }
  return false;
}

// --to NAME: survey's writer, or the GIS format of that name where survey has none or the
// GIS row serves with a CRS; checked against --crs and OUTPUT.
std::optional<std::string> TakeTarget(std::string_view name, Options& o) {
  const survey::Format* plain = survey::FindFormat(name);
  const geo::GisFormat* gis = geo::FindGisFormat(name);
  // A name with both a survey writer and a GIS row flagged kOnlyWithCrs goes to the survey writer
  // without --crs and to the GIS row with it. This relies on o.crs having been set by
  // TakeGeoOptions.
  if (plain && plain->write && !(gis && gis->Has(geo::kOnlyWithCrs) && o.crs)) {
    o.target = plain;
    return std::nullopt;
  }
  // A survey format without a writer and without a GIS row gets its own message; a name that is
  // neither kind is unknown.
  if (!gis) return plain ? "format '" + std::string(name) + "' has no writer" : UnknownFormat(name);
  if (gis->Has(geo::kNeedsCrs) && !o.crs)
    return "format '" + std::string(name) + "' needs the data's coordinate system (--crs CRS)";
  if (!gis->Has(geo::kToStdout) && o.output == "-")
    return "format '" + std::string(name) + "' cannot go to standard output; name a file";
  // For a row with a driver, the message names the first listed extension, e.g. "gpkg" from "gpkg
  // shp".
  if (!gis->driver.empty() && o.output != "-" && !EndsInExtension(o.output, gis->extensions))
    return "OUTPUT for '" + std::string(name) + "' ends in ." +
           std::string(gis->extensions.substr(0, gis->extensions.find(' '))) +
           " (GDAL goes by the extension)";
  o.gis_target = gis;
  return std::nullopt;
}

// The formats named by --format and --to, checked against the command.
std::optional<std::string> TakeFormats(const Gathered& g, Options& o) {
  const bool listing = o.command == Command::Formats || o.command == Command::Crs;
  // 'formats' and 'crs' list things and read no points, so --format and --to are refused for them.
  if (listing && (!g.formatName.empty() || !g.targetName.empty()))
    return "'formats' and 'crs' take no options";
  // "auto" leaves o.format null, as if --format had not been given, so the input's content picks
  // the reader.
  if (!g.formatName.empty() && g.formatName != "auto") {
    o.format = survey::FindFormat(g.formatName);
    if (!o.format) return UnknownFormat(g.formatName);
    if (!o.format->read) return "format '" + std::string(g.formatName) + "' has no reader";
  }
  if (o.command == Command::Convert) {
    if (g.targetName.empty()) return "'convert' needs --to NAME";
    return TakeTarget(g.targetName, o);
  }
  if (!g.targetName.empty()) return "--to belongs to 'convert'";
  return std::nullopt;
}

// --crs, --transform and the fit's options, checked against the command.
std::optional<std::string> TakeGeoOptions(const Gathered& g, Options& o) {
  const bool points = o.command == Command::Read || o.command == Command::Convert;
  if (!g.crsText.empty()) {
    if (!points) return "--crs belongs to 'read' and 'convert'";
    std::string error;
    o.crs = geo::Crs::Create(g.crsText, &error);
    if (!o.crs) return "--crs '" + std::string(g.crsText) + "': " + error;
  }
  // o.transform was already stored by its apply function during Gather, so only here is it checked
  // against the command.
  if (!o.transform.empty() && !points) return "--transform belongs to 'read' and 'convert'";
  if (g.fitOptions && o.command != Command::Fit)
    return "--heights, --tolerance and -o belong to 'fit'";
  return std::nullopt;
}

}  // namespace

// The checks run only while there is no error and no --help or --version, which have already set
// the command in Gather. TakeGeoOptions precedes TakeFormats so that TakeTarget sees o.crs.
Parsed ParseOptions(int argc, char** argv) {
  Parsed parsed;
  Gathered gathered;
  bool done = false;
  std::optional<std::string> error = Gather(argc, argv, gathered, parsed.options, done);
  if (!error && !done) error = TakeCommand(gathered, parsed.options);
  if (!error && !done) error = TakeGeoOptions(gathered, parsed.options);
  if (!error && !done) error = TakeFormats(gathered, parsed.options);
  if (error) parsed.error = std::move(*error);
  return parsed;
}

}  // namespace survey_cli
