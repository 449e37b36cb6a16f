// Start-up until the main window is first painted: TEVRA against a bare Qt main window
// that shows the same Chinese texts (its menu bar with TEVRA's menus and items, a
// plain-text editor and "就绪" in the status bar) in the desktop's font as Qt finds it,
// each in fresh processes, alternating, in the same run. Prints the medians and their
// ratio.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>

#include "app/command_table.h"
#include "app/resource_ids.h"
#include "bench/support/first_paint.h"

namespace {

using tevra::bench::Clock;
using tevra::bench::Median;

int RunChild(const char* mode, int argc, char** argv) {
  const auto start = Clock::now();
  if (std::strcmp(mode, "tevra") == 0) return tevra::bench::RunTevraToFirstPaint(start, argc, argv);
  QApplication application(argc, argv);
  tevra::bench::FirstPaint probe(start);
  QMainWindow window;
  window.setCentralWidget(new QPlainTextEdit);
  for (const tevra::MenuDef& def : tevra::MainMenu()) {
    QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(def.title));
    for (int id : def.items) {
      if (id == tevra::ID_SEPARATOR) {
        menu->addSeparator();
        continue;
      }
      for (const tevra::Command& command : tevra::Commands())
        if (command.id == id) menu->addAction(QString::fromUtf8(command.text));
    }
  }
  window.statusBar()->showMessage(QStringLiteral("就绪"));
  window.installEventFilter(&probe);
  window.show();
  return application.exec();
}

double RunOnce(const QString& self, const char* mode) {
  return tevra::bench::RunChildMicroseconds(self, mode, 60000);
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
