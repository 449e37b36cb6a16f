// Download and upload of 1,000,000 bytes in 20,000 lines over a pseudo-terminal, into
// and out of the pane of the program's real main window, started by the view's own
// command handlers, each against a baseline measured in the same run:
//   download: the same lines appended to a bare QPlainTextEdit in a shown window, each
//             handed over from a worker thread by a queued call, the simplest way Qt
//             offers;
//   upload:   the same bytes that the upload puts on the line, written to the same kind
//             of pseudo-terminal by a plain loop, one write(2) per line.
// Each ratio is the baseline's time over TEVRA's (1: as fast as the baseline). Also
// printed, for information: each rate as a multiple of the 11,520 bytes per second of
// a 115,200 baud line; and the longest time that the user-interface thread was kept
// from its event loop during the download. What each transfer and baseline gave is
// checked (the pane's text and summary, the bytes that arrived); a wrong result, or
// one that does not come within a deadline, ends the run with status 1.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/ui/message_box.h"
#include "transfer/instrument.h"
#include "transfer/transfer.h"
#include "transfer/worker_lifetime.h"
#include "app/main_frame.h"
#include "app/tevra_app.h"
#include "view/points/points_panel.h"
#include "view/tevra_view.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kLineRate = 11'520.0;  // bytes per second at 115,200 baud
constexpr int kLines = 20'000;
constexpr double kTarget = 0.5;                        // of the baseline's rate
constexpr auto kDeadline = std::chrono::seconds(120);  // for any one transfer

// The points panel open beside the pane is the same transfer with its own figures.
const char* FigurePrefix() {
  return std::getenv("TEVRA_BENCH_POINTS") ? "transfer_points_panel_open_" : "transfer_";
}

std::string Lines() {
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "P%05d,%012.3f,%012.3f,%09.3f,CODE1\r\n", i, 4.5e6 + i,
                  5.1e5 + i, 100.0 + i % 50);
    text += line;
  }
  return text;
}

// What the upload puts on the line: each LF as CR LF, and one CR LF after the text.
std::string UploadWire(const std::string& text) {
  std::string wire;
  for (const char c : text) {
    if (c == '\n') wire += "\r\n";
    else wire += c;
  }
  return wire + "\r\n";
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ends the run; workers may still hold the port, so nothing is torn down.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}

// Runs the event loop until the workers have ended; returns the longest gap between
// two ticks of a 1 ms timer, an upper bound of any stall of the user-interface thread,
// or nothing when they have not ended by the deadline.
// A loop of its own: quitting the application would try to close the main window.
std::optional<double> RunUntilWorkersEnd() {
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 longest = 0;
  bool ended = false;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    ended = tevra::LiveTransferCount() == 0;
    if (ended || std::chrono::nanoseconds(now) > kDeadline) loop.quit();
  });
  tick.start(1);
  last = clock.nsecsElapsed();
  loop.exec();
  if (!ended) return std::nullopt;
  return static_cast<double>(longest) / 1e6;
}

// The download's baseline: seconds until a bare editor in a shown window holds every
// line that a worker thread handed it.
double BareEditorSeconds(const std::string& text) {
  QPlainTextEdit edit;
  edit.resize(1024, 768);
  edit.show();
  QApplication::processEvents();
  QEventLoop loop;
  int appended = 0;
  QTimer::singleShot(kDeadline, &loop, &QEventLoop::quit);
  const auto start = Clock::now();
  std::thread worker([&] {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      const QString line = QString::fromLatin1(text.data() + at, static_cast<qsizetype>(end - at));
      at = end + 2;
      QMetaObject::invokeMethod(
          &edit,
          [&edit, &appended, &loop, line] {
            edit.appendPlainText(line);
            if (++appended == kLines) loop.quit();
          },
          Qt::QueuedConnection);
    }
  });
  loop.exec();
  const double seconds = SecondsSince(start);
  worker.join();
  QString expected = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  expected.chop(1);  // appendPlainText puts no line end after the last line
  if (appended != kLines || edit.toPlainText() != expected)
    Fail("download baseline: the bare editor does not hold the lines sent");
  return seconds;
}

// The upload's baseline: seconds until the instrument has every byte of `wire`, written
// by a plain loop to a port opened raw, one line per write.
double WriteLoopSeconds(const std::string& wire) {
  tevra::test::Instrument instrument;
  const auto start = Clock::now();
  const int fd = ::open(instrument.path().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Fail("upload baseline: the port did not open");
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(fd, TCSANOW, &raw);
  for (std::size_t at = 0; at < wire.size();) {
    const std::size_t end = std::min(wire.find('\n', at), wire.size() - 1) + 1;
    const ssize_t n = ::write(fd, wire.data() + at, end - at);
    if (n > 0) at += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) Fail("upload baseline: a write failed");
  }
  const bool arrived = instrument.WaitForBytes(wire.size());
  const double seconds = SecondsSince(start);
  ::close(fd);
  if (!arrived || instrument.Received() != wire)
    Fail("upload baseline: the instrument did not get the bytes written");
  return seconds;
}

void Report(const char* what, double bytes, double seconds, const char* baselineName,
            double baselineSeconds) {
  const double rate = bytes / seconds;
  const double baselineRate = bytes / baselineSeconds;
  const double ratio = baselineSeconds / seconds;
  std::printf("%-9s TEVRA %.0f bytes/s, %s %.0f bytes/s: ratio %.2f (target >= %.1f) %s\n", what,
              rate, baselineName, baselineRate, ratio, kTarget,
              ratio >= kTarget ? "met" : "MISSED");
  std::printf("%-9s %.1fx the 115200 baud line rate (information)\n", what, rate / kLineRate);
  // One line per figure for bench/run: name, figure, baseline, ratio, target ("-": none).
  std::printf("BENCH %s%s_bytes/s %.0f %.0f %.3f >=%.1f\n", FigurePrefix(), what, rate,
              baselineRate, ratio, kTarget);
  std::printf("BENCH %s%s_line_rate_x %.1f %.0f %.1f -\n", FigurePrefix(), what, rate / kLineRate,
              kLineRate, rate / kLineRate);
}

}  // namespace

int main(int argc, char** argv) {
  const auto config = std::filesystem::temp_directory_path() /
                      ("tevra-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_STATE_HOME", config.c_str(), 1);  // the download captures
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  tevra::CTEVRAApp program;
  if (!program.InitInstance({})) return 1;
  // Every box is answered at once; the unsaved-text question with Yes.
  tevra::SetMessageBoxPresenter([](const std::string&, unsigned type) {
    return (type & tevra::MB_TYPEMASK) == tevra::MB_YESNO ? tevra::IDYES
                                                          : tevra::DefaultAnswer(type);
  });

  const std::string text = Lines();
  tevra::CTEVRAView& view = *program.View();
  program.MainFrame()->resize(1024, 768);
  // TEVRA_BENCH_HIDDEN=1 hides the window, to tell painting from the rest.
  if (std::getenv("TEVRA_BENCH_HIDDEN")) program.MainFrame()->hide();
  // TEVRA_BENCH_POINTS=1 shows the points panel, which reads the download as it arrives.
  if (std::getenv("TEVRA_BENCH_POINTS")) program.PointsPanel()->show();
  auto usePort = [&view](const std::string& path) {
    tevra::CommSettings settings = view.CopyCommSettings();
    settings.m_strPort = path;
    settings.m_strBaudRate = "115200";
    settings.m_nTimeout = 10;
    settings.m_nDelay = 0;
    view.StoreCommSettings(settings);
  };

  // Download.
  const double bareEditorSeconds = BareEditorSeconds(text);
  {
    tevra::test::Instrument instrument;
    usePort(instrument.path());
    const auto start = Clock::now();
    view.OnCommDownload();
    std::thread sender([&] {
      // The prompt is answered at once; the port is configured before it shows.
      while (!view.isReadOnly() && tevra::LiveTransferCount() > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      instrument.Send(text + "\x1A");
    });
    const std::optional<double> stall = RunUntilWorkersEnd();
    if (!stall) Fail("download: not ended after " + std::to_string(kDeadline.count()) + " s");
    const double stallMs = *stall;
    const double downloadSeconds = SecondsSince(start);
    sender.join();
    if (view.GetWholeText() != text) Fail("download: the pane does not hold the text sent");
    const std::string summary = program.MainFrame()->MessageText().toStdString();
    if (summary != "下载结束 (结束标志): " + std::to_string(kLines) + " 行, " +
                       std::to_string(text.size() + 1) + " 字节")
      Fail("download: the status bar says \"" + summary + "\"");
    Report("download", static_cast<double>(text.size()), downloadSeconds, "bare QPlainTextEdit",
           bareEditorSeconds);
    std::printf("download: longest user-interface stall %.1f ms (target <= 50 ms)\n", stallMs);
    std::printf("BENCH %sdownload_ui_stall_ms %.1f - - <=50\n", FigurePrefix(), stallMs);
    std::fflush(stdout);
  }

  // Upload of the same text, no line delay.
  const std::string wire = UploadWire(text);
  const double writeLoopSeconds = WriteLoopSeconds(wire);
  {
    tevra::test::Instrument instrument;
    usePort(instrument.path());
    const auto start = Clock::now();
    view.OnCommUpload();
    if (!RunUntilWorkersEnd())
      Fail("upload: not ended after " + std::to_string(kDeadline.count()) + " s");
    if (!instrument.WaitForBytes(wire.size()))
      Fail("upload: " + std::to_string(instrument.Received().size()) + " of " +
           std::to_string(wire.size()) + " bytes arrived");
    const double uploadSeconds = SecondsSince(start);
    if (instrument.Received() != wire) Fail("upload: the bytes that arrived are not the text's");
    Report("upload", static_cast<double>(wire.size()), uploadSeconds, "write loop",
           writeLoopSeconds);
  }
  std::filesystem::remove_all(config);
  return 0;
}
