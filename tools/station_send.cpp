// The instrument transmits a file's lines, as for a download on the PC.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "tools/station_line.h"
#include "tools/station_options.h"

namespace station {
namespace {

const char* Framing(LineEnd lineEnd) {
  switch (lineEnd) {
    case LineEnd::CrLf:
      return "\r\n";
    case LineEnd::LfCr:
      return "\n\r";
    case LineEnd::Cr:
      return "\r";
    case LineEnd::Lf:
      return "\n";
  }
  return "\r\n";
}

// Waits for Enter on the terminal; false when interrupted or the input has ended.
bool WaitForEnter() {
  std::fprintf(stderr, "Confirm the message on the PC, then press Enter here to start.\n");
  for (;;) {
    if (Interrupted()) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
  }
}

// Paced as a line of `baud` with ten bits a byte, against the clock so that the pace
// does not drift however long the file is.
bool WritePaced(const Line& line, const std::string& bytes, unsigned baud) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const double bytesPerSecond = baud / 10.0;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::size_t due = static_cast<std::size_t>(elapsed * bytesPerSecond) + 1;
    if (due > bytes.size()) due = bytes.size();
    if (due > sent) {
      if (!line.Write(std::string_view(bytes).substr(sent, due - sent))) return false;
      sent = due;
    } else {
      if (Interrupted()) return false;
      SleepMs(std::max(1, static_cast<int>(1000 / bytesPerSecond)));
    }
  }
  return true;
}

}  // namespace

std::string FramedLines(const std::string& text, LineEnd lineEnd) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::size_t lineEndAt = end;
    if (lineEndAt > start && text[lineEndAt - 1] == '\r') --lineEndAt;
    out.append(text, start, lineEndAt - start);
    out += Framing(lineEnd);
    start = last ? text.size() : end + 1;
  }
  return out;
}

int Send(const Options& options, const Line& line) {
  std::ifstream in(options.file, std::ios::binary);
  if (!in) {
    std::perror(("tevra-station: cannot read " + options.file).c_str());
    return 1;
  }
  std::string bytes = FramedLines(std::string(std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()),
                                  options.lineEnd);
  if (options.endMark) bytes += '\x1A';

  std::fprintf(stderr, "Waiting for the PC to open the port (start the download in TEVRA)...\n");
  if (!line.WaitForPc()) return 130;
  if (!options.now && !WaitForEnter()) return 130;
  // The PC may have closed and opened the port again while the user read the prompt.
  if (!line.WaitForPc()) return 130;

  const bool sent = options.baud ? WritePaced(line, bytes, options.baud) : line.Write(bytes);
  if (!sent) {
    std::fprintf(stderr, "tevra-station: %s before everything was sent.\n",
                 Interrupted() ? "interrupted" : "the PC closed the port");
    return Interrupted() ? 130 : 1;
  }
  std::fprintf(stderr, "Sent %zu bytes. Waiting for the PC to close the port...\n", bytes.size());
  return line.WaitForPcToClose() ? 0 : 130;
}

}  // namespace station
