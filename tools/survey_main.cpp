// tevra-survey: survey instrument data read into points, observations reduced, points
// written in another format. QtCore only: it runs without a display. See --help.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "geo/site_fit.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_file.h"
#include "survey/format.h"
#include "survey/input.h"
#include "geo/gis_formats.h"
#include "tools/survey_fit.h"
#include "tools/survey_geo.h"
#include "tools/survey_messages.h"
#include "tools/survey_options.h"

namespace {

using survey_cli::Printable;

// "tevra-survey: FILE: TEXT", the one line of a failure.
int Fail(const std::string& file, const std::string& text) {
  std::fprintf(stderr, "tevra-survey: %s: %s\n", Printable(file).c_str(), text.c_str());
  return 1;
}

// The system's own reason, as "No space left on device".
std::string Reason(int error) { return std::strerror(error); }

// INPUT by its bytes from argv, whatever their encoding: a name in code page 936 opens
// as the shell passed it. Anything that reads (a pipe, a device) is read to its end.
bool ReadInput(const std::string& name, std::string& bytes, std::string& error) {
  tevra::files::Fd opened;
  if (name != "-") {
    opened.reset(::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (!opened) {
      error = Reason(errno);
      return false;
    }
  }
  const int fd = name == "-" ? STDIN_FILENO : opened.get();
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    error = "is a directory";
    return false;
  }
  if (const int failed = tevra::files::ReadToEnd(fd, bytes)) {
    error = Reason(failed);
    return false;
  }
  return true;
}

bool WriteStandardOutput(const std::string& bytes, std::string& error) {
  std::fflush(stdout);
  if (const int failed = tevra::files::WriteAll(STDOUT_FILENO, bytes)) {
    error = Reason(failed);
    return false;
  }
  return true;
}

// OUTPUT as every save of this program writes a file (see whole_file.h): through a
// temporary file renamed over it when complete, so that a failure leaves an existing
// OUTPUT as it was, and never over a file the user made read-only.
bool WriteOutput(const std::string& name, const std::string& bytes, std::string& error) {
  if (name == "-") return WriteStandardOutput(bytes, error);
  const int failed = tevra::files::SaveFile(name, bytes);
  if (failed == 0) return true;
  error = failed == tevra::files::kReadOnlyFile     ? "the file is read-only"
          : failed == tevra::files::kNotRegularFile ? "not a regular file"
                                                    : Reason(failed);
  return false;
}

int ListFormats() {
  for (const survey::Format& format : survey::Formats()) {
    const char* modes = format.read && format.write ? "rw" : format.read ? "r" : "w";
    std::printf("%.*s\t%s\t%.*s\n", static_cast<int>(format.name.size()), format.name.data(), modes,
                static_cast<int>(format.description.size()), format.description.data());
  }
  for (const geo::GisFormat& format : geo::GisFormats()) {
    std::printf("%.*s\tw\t%.*s\n", static_cast<int>(format.name.size()), format.name.data(),
                static_cast<int>(format.description.size()), format.description.data());
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return Fail("-", "cannot write: " + Reason(errno));
  return 0;
}

std::string ReaderNames() {
  std::string names;
  for (const survey::Format& format : survey::Formats()) {
    if (!format.read) continue;
    if (!names.empty()) names += ", ";
    names += format.name;
  }
  return names;
}

void PrintWarnings(const std::string& input, survey::Warnings warnings) {
  // In the order of the input; those about the whole file first.
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const survey::Warning& a, const survey::Warning& b) {
                     return a.line < b.line;
                   });
  const std::string file = Printable(input);
  for (const survey::Warning& w : warnings) {
    const std::string text = survey_cli::WarningText(w);
    if (w.line > 0) {
      std::fprintf(stderr, "%s:%ld: warning: %s\n", file.c_str(), w.line, text.c_str());
    } else {
      std::fprintf(stderr, "%s: warning: %s\n", file.c_str(), text.c_str());
    }
  }
}

// The input read with the format given, or the one its content shows (said on stderr);
// status 1 with the reason when there is none.
int Read(const survey_cli::Options& options, std::string_view bytes, survey::ReadResult& read) {
  survey::InputReading reading = survey::ReadInput(bytes, options.format, options.read);
  if (reading.problem == survey::InputProblem::Utf16)
    return Fail(options.input, "UTF-16 text, which no reader takes; save it as UTF-8 or GBK");
  if (reading.problem != survey::InputProblem::None)
    return Fail(options.input, "not in a known format (readers: " + ReaderNames() + ")");
  if (!options.format) {
    std::fprintf(stderr, "%s: format: %.*s\n", Printable(options.input).c_str(),
                 static_cast<int>(reading.format->name.size()), reading.format->name.data());
  }
  read = std::move(reading.result);
  PrintWarnings(options.input, read.warnings);
  if (read.points.empty()) return Fail(options.input, "no point in the input");
  return 0;
}

// The points in the target format, or status 1 after naming every point that does not
// fit. What the writer changed on the way is said as warnings on the input's lines.
int Write(const survey_cli::Options& options, const survey::ReadResult& read) {
  const survey::Format* target = options.command == survey_cli::Command::Convert
                                     ? options.target
                                     : survey::FindFormat("csv");
  survey::WriteContext context;
  context.unit = read.unit;
  const survey::WriteResult written = target->write(read.points, context);
  if (!written.misfits.empty()) {
    const std::string file = Printable(options.input);
    for (const survey::Misfit& misfit : written.misfits) {
      std::fprintf(stderr, "%s:%ld: error: %s\n", file.c_str(), misfit.line,
                   survey_cli::MisfitText(misfit, target->name).c_str());
    }
    return 1;
  }
  PrintWarnings(options.input, written.warnings);

  const std::string output = options.command == survey_cli::Command::Convert ? options.output : "-";
  std::string error;
  if (!WriteOutput(output, written.bytes, error)) return Fail(output, "cannot write: " + error);
  return 0;
}

// A file read and its points made (status 1 with the reason when it has none).
int ReadPoints(const survey_cli::Options& options, survey::ReadResult& read) {
  std::string bytes;
  std::string error;
  if (!ReadInput(options.input, bytes, error)) return Fail(options.input, "cannot read: " + error);
  return Read(options, bytes, read);
}

// --transform PARAMS: the points carried onto the grid by the parameters in the file.
int Transform(const std::string& file, survey::ReadResult& read) {
  std::string bytes;
  std::string error;
  if (!ReadInput(file, bytes, error)) return Fail(file, "cannot read: " + error);
  const std::optional<geo::SiteParameters> parameters = geo::ReadSiteParameters(bytes, &error);
  if (!parameters) return Fail(file, error);
  geo::ApplySite(*parameters, read.points);
  return 0;
}

int Run(const survey_cli::Options& options) {
  survey::ReadResult read;
  if (const int status = ReadPoints(options, read)) return status;
  if (!options.transform.empty()) {
    if (const int status = Transform(options.transform, read)) return status;
  }
  survey_cli::Placed placed;
  if (options.crs) {
    if (const int status = survey_cli::Place(options, read, placed)) return status;
  }
  if (options.gis_target) return survey_cli::WriteGisTarget(options, read, placed);
  return Write(options, read);
}

int Fit(const survey_cli::Options& options) {
  survey::ReadResult local, grid;
  if (const int status = ReadPoints(options, local)) return status;
  survey_cli::Options second = options;
  second.input = options.grid;
  if (const int status = ReadPoints(second, grid)) return status;
  return survey_cli::RunFit(options, local, grid);
}

}  // namespace

int main(int argc, char** argv) {
  const survey_cli::Parsed parsed = survey_cli::ParseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tevra-survey: %s\nTry 'tevra-survey --help'.\n", parsed.error.c_str());
    return 2;
  }
  switch (parsed.options.command) {
    case survey_cli::Command::Help:
      std::fputs(survey_cli::UsageText(), stdout);
      return 0;
    case survey_cli::Command::Version:
      std::printf("tevra-survey %s\n", TEVRA_VERSION);
      return 0;
    case survey_cli::Command::Formats:
      return ListFormats();
    case survey_cli::Command::Crs:
      return survey_cli::ListCrs(parsed.options.words);
    case survey_cli::Command::Read:
    case survey_cli::Command::Fit:
    case survey_cli::Command::Convert:
      break;
  }
  // An input without end (a device, a pipe that never closes) or larger than memory
  // ends as a failure of that input, not as an abort with a core dump.
  try {
    if (parsed.options.command == survey_cli::Command::Fit) return Fit(parsed.options);
    return Run(parsed.options);
  } catch (const std::bad_alloc&) {
    return Fail(parsed.options.input, "out of memory");
  }
}
