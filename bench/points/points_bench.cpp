// Figures of the points panel, each against a baseline measured in this run:
//   - a 1,000,000-byte GSI-16 document: the time from the last of a few keystrokes to
//     the table filled, against the same keystrokes in an empty document
//   - the longest stall of the user-interface thread meanwhile (target <= 50 ms), with
//     the empty document's as its baseline
//   - one redraw of the plan at 100,000 points, against a QPainter drawing as many dots
//     into an image of the same size
// Runs on the offscreen platform unless another is chosen. Exit status 1 when a target
// is missed.
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "view/points/plan_widget.h"
#include "view/points/points_panel.h"
#include "view/points/points_reading.h"
#include "view/tevra_doc.h"
#include "view/tevra_view.h"

namespace {

constexpr std::size_t kDocumentBytes = 1'000'000;
constexpr int kPlanPoints = 100'000;
constexpr int kKeystrokes = 5;
constexpr int kRedraws = 5;

// A station every 100 shots, shots scattered over a kilometre around it, GSI-16.
std::string Gsi16(std::size_t bytes, int maxPoints) {
  std::mt19937 random(16);
  std::string text;
  int points = 0;
  for (int block = 1; text.size() < bytes && points < maxPoints; ++block) {
    char line[256];
    if (block % 101 == 1) {
      std::snprintf(line, sizeof line,
                    "*110%03d+%016d 84..10+%016d 85..10+%016d 86..10+%016d 88..10+%016d \r\n",
                    block % 1000, block, 1'000'000 + static_cast<int>(random() % 2'000'000),
                    2'000'000 + static_cast<int>(random() % 2'000'000), 50'000, 1'550);
    } else {
      std::snprintf(line, sizeof line,
                    "*110%03d+%016d 21.102+%016d 22.102+%016d 31..00+%016d 87..10+%016d \r\n",
                    block % 1000, block, static_cast<int>(random() % 40'000'000),
                    9'000'000 + static_cast<int>(random() % 1'000'000),
                    1'000 + static_cast<int>(random() % 900'000), 1'800);
    }
    if (text.size() + std::strlen(line) > bytes) break;
    text += line;
    ++points;
  }
  return text;
}

struct Fill {
  double ms = 0;
  double stallMs = 0;
};

// Types a few characters at the end, as a user would, then runs the event loop until
// the panel shows the text as it stands; the longest gap between two ticks of a 1 ms
// timer bounds every stall of the user-interface thread.
Fill TypeAndWait(tevra::CTEVRAView& view, tevra::CPointsPanel& panel) {
  view.SetCaret(view.TextLength());
  QElapsedTimer clock;
  clock.start();
  qint64 lastKey = 0;
  qint64 last = 0;
  qint64 longest = 0;
  int typed = 0;
  QEventLoop loop;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    // A keystroke every 40 ms, then wait for the table.
    if (typed < kKeystrokes) {
      if (now - lastKey >= 40'000'000 || typed == 0) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&view, &press);
        lastKey = clock.nsecsElapsed();
        ++typed;
        if (typed == kKeystrokes) longest = 0;  // the stall counts from the last key
      }
      return;
    }
    if (panel.IsCurrent()) loop.quit();
  });
  tick.start(1);
  last = clock.nsecsElapsed();
  loop.exec();
  return {static_cast<double>(clock.nsecsElapsed() - lastKey) / 1e6,
          static_cast<double>(longest) / 1e6};
}

double PlanRedrawMs(tevra::points::PlanWidget& plan, QImage& image) {
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kRedraws; ++i) {
    QPainter painter(&image);
    plan.Render(painter, image.rect());
  }
  return static_cast<double>(clock.nsecsElapsed()) / 1e6 / kRedraws;
}

double DotsMs(const std::vector<survey::Point>& points, QImage& image) {
  // The same extent fitted into the image, one dot a point.
  double minE = points[0].e, maxE = minE, minN = points[0].n, maxN = minN;
  for (const auto& p : points) {
    minE = std::min(minE, p.e), maxE = std::max(maxE, p.e);
    minN = std::min(minN, p.n), maxN = std::max(maxN, p.n);
  }
  const double scale = std::min(image.width() / (maxE - minE), image.height() / (maxN - minN));
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kRedraws; ++i) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    std::vector<QPointF> dots;
    dots.reserve(points.size());
    for (const auto& p : points)
      dots.emplace_back((p.e - minE) * scale, image.height() - (p.n - minN) * scale);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
  }
  return static_cast<double>(clock.nsecsElapsed()) / 1e6 / kRedraws;
}

}  // namespace

int main(int argc, char** argv) {
  const auto config = std::filesystem::temp_directory_path() /
                      ("tevra-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  int missed = 0;

  {
    QMainWindow window;
    auto* view = new tevra::CTEVRAView;
    tevra::CTEVRADoc doc(view);
    view->SetDocument(&doc);
    window.setCentralWidget(view);
    auto* panel = new tevra::CPointsPanel(view, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, panel);
    window.resize(1280, 800);
    window.show();

    const Fill empty = TypeAndWait(*view, *panel);
    view->SetWholeText(Gsi16(kDocumentBytes, 1 << 30));
    std::printf("document: %zu bytes, ", view->TextLength());
    QEventLoop settle;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (panel->IsCurrent()) settle.quit();
    });
    poll.start(5);
    settle.exec();
    std::printf("%zu points\n", panel->Points().size());
    const Fill full = TypeAndWait(*view, *panel);
    const int rows = panel->Table()->model()->rowCount();
    if (rows != static_cast<int>(panel->Points().size()) || rows < 7'000) {
      std::fprintf(stderr, "the table shows %d rows of %zu points\n", rows, panel->Points().size());
      return 2;
    }
    const double ratio = full.ms / empty.ms;
    std::printf("BENCH points_gsi16_1MB_table_filled_ms %.1f %.1f %.2f <=3.0\n", full.ms, empty.ms,
                ratio);
    std::printf("BENCH points_gsi16_1MB_ui_stall_ms %.1f %.1f - <=50\n", full.stallMs,
                empty.stallMs);
    missed += ratio > 3.0;
    missed += full.stallMs > 50;
  }

  {
    auto reading = std::make_shared<tevra::points::PointsReading>(
        tevra::points::ReadPoints(Gsi16(1u << 30, kPlanPoints), "auto", {}));
    if (reading->points.size() != static_cast<std::size_t>(kPlanPoints)) {
      std::fprintf(stderr, "the plan has %zu points\n", reading->points.size());
      return 2;
    }
    tevra::points::PlanWidget plan;
    plan.resize(800, 600);
    plan.SetReading(reading);
    QImage image(plan.size(), QImage::Format_ARGB32_Premultiplied);
    const double dotsMs = DotsMs(reading->points, image);
    const double planMs = PlanRedrawMs(plan, image);
    const double ratio = planMs / dotsMs;
    std::printf("BENCH points_plan_redraw_100k_ms %.1f %.1f %.2f <=3.0\n", planMs, dotsMs, ratio);
    missed += ratio > 3.0;
  }
  std::filesystem::remove_all(config);
  return missed ? 1 : 0;
}
