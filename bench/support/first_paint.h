#pragma once
// Timing TEVRA's start-up to the first paint of its main window in a fresh child
// process, for the benchmarks that report it. The child prints the microseconds from
// its own start to the first paint and leaves at once; the parent runs it and reads
// the figure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QString>

#include "app/tevra_app.h"

namespace tevra::bench {

using Clock = std::chrono::steady_clock;

inline double MicrosecondsSince(Clock::time_point start) {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

// Prints the time since `start` at the first paint of any widget it watches and ends
// the process.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(Clock::time_point start) : start_(start) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      std::printf("%.0f\n", MicrosecondsSince(start_));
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

// The child: TEVRA's own start-up, timed from `start` (taken before the application
// object exists).
inline int RunTevraToFirstPaint(Clock::time_point start, int argc, char** argv) {
  QApplication application(argc, argv);
  FirstPaint probe(start);
  tevra::CTEVRAApp app;
  // The frame exists only inside InitInstance, so watch every widget for its paint.
  application.installEventFilter(&probe);
  if (!app.InitInstance({})) return 1;
  return app.Run();
}

// The parent: the microseconds that `program --child mode` printed, or -1 when it did
// not end well within `timeoutMs`.
inline double RunChildMicroseconds(const QString& program, const char* mode, int timeoutMs) {
  QProcess child;
  child.start(program, {QStringLiteral("--child"), QString::fromLatin1(mode)});
  if (!child.waitForFinished(timeoutMs) || child.exitCode() != 0) return -1;
  return child.readAllStandardOutput().trimmed().toDouble();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace tevra::bench
