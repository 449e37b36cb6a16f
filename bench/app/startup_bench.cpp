// Start-up until the main window is first painted: TEVRA against a bare Qt main window
// holding a plain-text editor, each in fresh processes, alternating, in the same run.
// Prints the medians and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "app/main_frame.h"
#include "app/tevra_app.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reports the time since `start` at the window's first paint and leaves.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(Clock::time_point start) : start_(start) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      const auto us =
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
      std::printf("%lld\n", static_cast<long long>(us));
      std::fflush(stdout);
      QMetaObject::invokeMethod(
          qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  Clock::time_point start_;
  bool done_ = false;
};

int RunChild(const char* mode, int argc, char** argv) {
  const auto start = Clock::now();
  QApplication application(argc, argv);
  FirstPaint probe(start);
  if (std::strcmp(mode, "bare") == 0) {
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit);
    window.installEventFilter(&probe);
    window.show();
    return application.exec();
  }
  tevra::CTEVRAApp app;
  // The frame exists only inside InitInstance, so watch every widget for its paint.
  application.installEventFilter(&probe);
  if (!app.InitInstance({})) return 1;
  return app.Run();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double RunOnce(const QString& self, const char* mode) {
  QProcess child;
  child.start(self, {QStringLiteral("--child"), QString::fromLatin1(mode)});
  if (!child.waitForFinished(60000)) return -1;
  return child.readAllStandardOutput().trimmed().toDouble();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], 1, argv);

  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  setenv("XDG_STATE_HOME", config.path().toLocal8Bit().constData(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const QString self = QString::fromLocal8Bit(argv[0]);
  const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 11;
  std::vector<double> bare, tevra;
  for (int i = 0; i < runs; ++i) {
    bare.push_back(RunOnce(self, "bare"));
    tevra.push_back(RunOnce(self, "tevra"));
  }
  if (std::min(*std::min_element(bare.begin(), bare.end()),
               *std::min_element(tevra.begin(), tevra.end())) <= 0) {
    std::fprintf(stderr, "a start-up did not paint\n");
    return 1;
  }
  const double b = Median(bare), t = Median(tevra);
  std::printf("start-up to first paint, median of %d runs each\n", runs);
  std::printf("  bare Qt main window: %.1f ms\n", b / 1000.0);
  std::printf("  TEVRA main window:   %.1f ms\n", t / 1000.0);
  std::printf("  ratio: %.2f (target <= 1.50)\n", t / b);
  // One line per figure for bench/run: name, figure, baseline, ratio, target.
  std::printf("BENCH startup_first_paint_ms %.1f %.1f %.2f <=1.50\n", t / 1000.0, b / 1000.0,
              t / b);
  return 0;
}
