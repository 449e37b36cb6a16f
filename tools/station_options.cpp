/*
 * Turns the command line into Options in one pass, printing kHelp or failing with exit status 2.
 * Options may stand before or after the mode word, and a later copy of an option overrides an
 * earlier one. The first "send" or "receive" also takes the following argument as FILE; without a
 * mode the parse fails at the end. Number parses every numeric value as a decimal unsigned number,
 * and the callers check ranges.
 */
#include "tools/station_options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace station {
namespace {

constexpr const char* kHelp = R"(Usage: tevra-station [--com N] send FILE [send options]
       tevra-station [--com N] receive FILE [receive options]

Plays a total station on a pseudo-terminal, so that TEVRA can be tried without an
instrument. The first line printed is the device path of the station's port; point
TEVRA's port setting at it, or use --com to give it a COM name.

  --com N              while the station runs, map COMN to its port in your port map
                       (Software\TEVRA\Ports in ~/.config/tevra/user.reg); the entry is
                       put back as it was when the station ends
  --help               show this text

send FILE: the instrument transmits the lines of FILE (for a TEVRA download)
  --line-end STYLE     crlf (default), lfcr, cr or lf after every line
  --baud N             pace the bytes as an N baud line would (10 bits a byte);
                       default: as fast as the PC takes them
  --end-mark           send Ctrl+Z (0x1A) after the last line, which ends the download
  --now                start as soon as the PC has opened the port, without waiting
                       for Enter

receive FILE: the instrument records every byte the PC sends (for a TEVRA upload)
  --silence SECONDS    stop this long after the last byte (default 3)
  --count N            stop after N bytes
  --xoff-after N       send XOFF (0x13) once N bytes have come ...
  --xon-after MS       ... and XON (0x11) MS milliseconds later (default 1000)

Receiving also stops when the PC closes the port after it has sent something.
Ctrl+C ends the station at any time.
)";

// Status 2 marks a usage error, apart from the 1 that Send and Receive return for run-time
// failures.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tevra-station: %s\nTry 'tevra-station --help'.\n", message.c_str());
  std::exit(2);
}

unsigned long long Number(std::string_view option, const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // strtoull would wrap "-1" to its largest value, so a leading '-' is refused; empty text and
  // trailing characters, as in "12x", fail too.
  if (*text == '\0' || *text == '-' || *end != '\0') Fail(std::string(option) + " needs a number");
  return value;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  bool haveMode = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Consumes the next argument by advancing i, so "--baud 9600" uses two slots and the loop
    // skips the value; at the end of argv it fails instead.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Fail(std::string(arg) + " needs a value");
      return argv[++i];
    };
    // Exits on the spot: arguments before it were already checked, any after it are not.
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (arg == "--com") {
      const auto n = Number(arg, value());
      // COM1 to COM255; a value like 0 or 300 fails here.
      if (n < 1 || n > 255) Fail("--com takes a number from 1 to 255");
      options.com = static_cast<unsigned>(n);
    } else if (arg == "--line-end") {
      const std::string_view style = value();
      if (style == "crlf") options.lineEnd = LineEnd::CrLf;
      else if (style == "lfcr") options.lineEnd = LineEnd::LfCr;
      else if (style == "cr") options.lineEnd = LineEnd::Cr;
      else if (style == "lf") options.lineEnd = LineEnd::Lf;
      else Fail("--line-end is one of crlf, lfcr, cr, lf");
    } else if (arg == "--baud") {
      const auto baud = Number(arg, value());
      // The send pace is baud / 10 bytes a second, so 10 gives one byte a second and 9600 gives
      // 960.
      if (baud < 10 || baud > 4'000'000) Fail("--baud takes a rate from 10 to 4000000");
      options.baud = static_cast<unsigned>(baud);
    } else if (arg == "--end-mark") {
      options.endMark = true;
    } else if (arg == "--now") {
      options.now = true;
    } else if (arg == "--silence") {
      // Read as a whole number, so only whole seconds can be given, though the field holds a
      // double.
      options.silenceSeconds = static_cast<double>(Number(arg, value()));
    } else if (arg == "--count") {
      options.count = Number(arg, value());
    } else if (arg == "--xoff-after") {
      options.xoffAfter = Number(arg, value());
    } else if (arg == "--xon-after") {
      options.xonAfterMs = static_cast<int>(Number(arg, value()));
    } else if (!haveMode && (arg == "send" || arg == "receive")) {
      options.mode = arg == "send" ? Mode::Send : Mode::Receive;
      haveMode = true;
      if (i + 1 >= argc) Fail(std::string(arg) + " needs a FILE");
      options.file = argv[++i];
    } else {
      Fail("unknown argument '" + std::string(arg) + "'");
    }
  }
  // Reached when only options were given, or none.
  if (!haveMode) Fail("say 'send FILE' or 'receive FILE'");
  return options;
}

}  // namespace station
