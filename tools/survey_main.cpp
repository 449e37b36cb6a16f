// tevra-survey: survey instrument data read into points, observations reduced, points
// written in another format. QtCore only: it runs without a display. See --help.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "survey/format.h"
#include "survey/input.h"
#include "tools/survey_messages.h"
#include "tools/survey_options.h"

namespace {

using survey_cli::Printable;

// "tevra-survey: FILE: TEXT", the one line of a failure.
int Fail(const std::string& file, const std::string& text) {
  std::fprintf(stderr, "tevra-survey: %s: %s\n", Printable(file).c_str(), text.c_str());
  return 1;
}

bool ReadInput(const std::string& name, QByteArray& bytes, std::string& error) {
  QFile file;
  if (name == "-") {
    if (!file.open(stdin, QIODevice::ReadOnly)) {
      error = file.errorString().toStdString();
      return false;
    }
  } else {
    file.setFileName(QString::fromLocal8Bit(name));
    if (QFileInfo(file.fileName()).isDir()) {
      error = "is a directory";
      return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
      error = file.errorString().toStdString();
      return false;
    }
  }
  bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    error = file.errorString().toStdString();
    return false;
  }
  return true;
}

bool WriteStandardOutput(const std::string& bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

// Through a temporary file beside OUTPUT, renamed over it when complete: a failure
// leaves an existing OUTPUT as it was.
bool WriteOutput(const std::string& name, const std::string& bytes, std::string& error) {
  if (name == "-") {
    if (WriteStandardOutput(bytes)) return true;
    error = "cannot write to standard output";
    return false;
  }
  QSaveFile file(QString::fromLocal8Bit(name));
  if (!file.open(QIODevice::WriteOnly)) {
    error = file.errorString().toStdString();
    return false;
  }
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !file.commit()) {
    error = file.errorString().toStdString();
    file.cancelWriting();
    return false;
  }
  return true;
}

int ListFormats() {
  for (const survey::Format& format : survey::Formats()) {
    const char* modes = format.read && format.write ? "rw" : format.read ? "r" : "w";
    std::printf("%.*s\t%s\t%.*s\n", static_cast<int>(format.name.size()), format.name.data(), modes,
                static_cast<int>(format.description.size()), format.description.data());
  }
  return WriteStandardOutput({}) ? 0 : Fail("-", "cannot write to standard output");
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

int Run(const survey_cli::Options& options) {
  QByteArray bytes;
  std::string error;
  if (!ReadInput(options.input, bytes, error)) return Fail(options.input, "cannot read: " + error);
  const std::string_view input(bytes.constData(), static_cast<std::size_t>(bytes.size()));

  const survey::InputReading reading = survey::ReadInput(input, options.format, options.read);
  if (reading.problem == survey::InputProblem::Utf16)
    return Fail(options.input, "UTF-16 text, which no reader takes; save it as UTF-8 or GBK");
  if (reading.problem != survey::InputProblem::None)
    return Fail(options.input, "not in a known format (readers: " + ReaderNames() + ")");
  if (!options.format) {
    const survey::Format* format = reading.format;
    std::fprintf(stderr, "%s: format: %.*s\n", Printable(options.input).c_str(),
                 static_cast<int>(format->name.size()), format->name.data());
  }

  const survey::ReadResult& read = reading.result;
  PrintWarnings(options.input, read.warnings);
  if (read.points.empty()) return Fail(options.input, "no point in the input");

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

  const std::string output = options.command == survey_cli::Command::Convert ? options.output : "-";
  if (!WriteOutput(output, written.bytes, error)) return Fail(output, "cannot write: " + error);
  return 0;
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
    case survey_cli::Command::Read:
    case survey_cli::Command::Convert:
      break;
  }
  // An input without end (a device, a pipe that never closes) or larger than memory
  // ends as a failure of that input, not as an abort with a core dump.
  try {
    return Run(parsed.options);
  } catch (const std::bad_alloc&) {
    return Fail(parsed.options.input, "out of memory");
  }
}
