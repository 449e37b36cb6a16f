// Download and upload of 1,000,000 bytes in 20,000 lines over a pseudo-terminal, into
// and out of the pane of the program's real main window, started by the view's own
// command handlers. Prints each throughput as a multiple of
// the 11,520 bytes per second of a 115,200 baud line, and the longest time that the
// user-interface thread was kept from its event loop during the download.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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

// Runs the event loop until the workers have ended; returns the longest gap between
// two ticks of a 1 ms timer, an upper bound of any stall of the user-interface thread.
// A loop of its own: quitting the application would try to close the main window.
double RunUntilWorkersEnd() {
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 longest = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    if (tevra::LiveTransferCount() == 0) loop.quit();
  });
  tick.start(1);
  last = clock.nsecsElapsed();
  loop.exec();
  return static_cast<double>(longest) / 1e6;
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
  double downloadRatio = 0;
  double stallMs = 0;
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
    stallMs = RunUntilWorkersEnd();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sender.join();
    if (view.GetWholeText() != text) {
      std::fprintf(stderr, "download: the pane does not hold the text sent\n");
      return 1;
    }
    const std::string summary = program.MainFrame()->MessageText().toStdString();
    if (summary != "下载结束 (结束标志): " + std::to_string(kLines) + " 行, " +
                       std::to_string(text.size() + 1) + " 字节") {
      std::fprintf(stderr, "download: the status bar says \"%s\"\n", summary.c_str());
      return 1;
    }
    downloadRatio = text.size() / seconds / kLineRate;
  }

  // Upload of the same text, no line delay.
  double uploadRatio = 0;
  {
    tevra::test::Instrument instrument;
    usePort(instrument.path());
    const std::size_t wireBytes = text.size() + kLines + 2;  // CR CR LF per line, one CR LF more
    const auto start = Clock::now();
    view.OnCommUpload();
    RunUntilWorkersEnd();
    while (instrument.Received().size() < wireBytes)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    uploadRatio = wireBytes / seconds / kLineRate;
  }

  std::printf("download: %.1fx the 115200 baud line rate (target >= 50x)\n", downloadRatio);
  std::printf("download: longest user-interface stall %.1f ms (target <= 50 ms)\n", stallMs);
  std::printf("upload:   %.1fx the 115200 baud line rate (target >= 50x)\n", uploadRatio);
  std::filesystem::remove_all(config);
  return 0;
}
