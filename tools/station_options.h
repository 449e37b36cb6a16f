#pragma once
// What the user asked the station to do.
#include <optional>
#include <string>

namespace station {

enum class Mode { Send, Receive };
enum class LineEnd { CrLf, LfCr, Cr, Lf };

struct Options {
  Mode mode = Mode::Send;
  std::string file;
  std::optional<unsigned> com;  // enter the device as COMn while running

  // send
  LineEnd lineEnd = LineEnd::CrLf;
  unsigned baud = 0;  // 0: as fast as the line takes it
  bool endMark = false;
  bool now = false;

  // receive
  double silenceSeconds = 3;
  std::optional<unsigned long long> count;
  std::optional<unsigned long long> xoffAfter;
  int xonAfterMs = 1000;
};

// Exits with the help text (--help) or a message (bad arguments).
Options ParseOptions(int argc, char** argv);

class Line;
int Send(const Options& options, const Line& line);
int Receive(const Options& options, const Line& line);

// The bytes that go out for a file's text: its lines, each followed by the line end.
std::string FramedLines(const std::string& text, LineEnd lineEnd);

}  // namespace station
