// Figures of the points panel, each against a baseline measured in this run:
//   - a 1,000,000-byte GSI-16 document read into the panel's table (its reading started
//     at once, without the pause it leaves for typing), against the same bytes taken
//     from the editor, read by the engine and put in a plain QStandardItemModel shown in
//     a QTableView; both tables are checked against the engine's points
//   - the longest stall of the user-interface thread while the panel reads after a few
//     keystrokes (target <= 50 ms), with an empty document's as its reference
//   - one redraw of the plan at 100,000 points, against plain QPainter calls drawing the
//     same picture: one square per 2-pixel cell, a ray to each from its station, the
//     stations, and names where a 4-pixel grid has room; both images must show points
// Runs on the offscreen platform unless another is chosen. Exit status 1 when a target
// is missed, 2 when what was timed is not what it should be.
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "survey/format.h"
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
constexpr int kFills = 5;  // the median is reported
// The plan's own measures (plan_widget.cpp), so that the plain drawing matches it.
constexpr double kFitMargin = 24;
constexpr double kDot = 3;
constexpr double kStationHalf = 5;
constexpr double kLabelCell = 4;
constexpr int kMaxLabelTries = 4000;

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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs the event loop until done() holds.
template <typename Done>
void WaitFor(Done done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  if (!done()) loop.exec();
}

// The panel reads the editor's text now and fills its table; the table is painted once.
double PanelFillMs(tevra::CPointsPanel& panel) {
  QElapsedTimer clock;
  clock.start();
  panel.Refresh();
  WaitFor([&] { return panel.IsCurrent(); });
  panel.Table()->viewport()->repaint();
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

QString Coordinate(double v) { return QString::number(v, 'f', 3); }

// The same work without the panel: the editor's bytes, the engine's reader, every cell
// of a plain model, the table painted once.
double PlainFillMs(tevra::CTEVRAView& view, QTableView& table, std::vector<survey::Point>& read) {
  QElapsedTimer clock;
  clock.start();
  const std::string text = view.GetWholeText();
  const survey::Format* format = survey::DetectFormat(text);
  if (!format) return -1;
  read = format->read(text, {}).points;
  auto* model = new QStandardItemModel(static_cast<int>(read.size()), 7, &table);
  for (int row = 0; row < static_cast<int>(read.size()); ++row) {
    const survey::Point& p = read[row];
    model->setItem(row, 0,
                   new QStandardItem(
                       QString::fromLatin1(p.name.data(), static_cast<qsizetype>(p.name.size()))));
    model->setItem(row, 1,
                   new QStandardItem(
                       QString::fromLatin1(p.code.data(), static_cast<qsizetype>(p.code.size()))));
    model->setItem(row, 2, new QStandardItem(QString::fromLatin1(survey::KindCode(p.kind))));
    model->setItem(row, 3, new QStandardItem(Coordinate(p.e)));
    model->setItem(row, 4, new QStandardItem(Coordinate(p.n)));
    model->setItem(row, 5, new QStandardItem(p.h ? Coordinate(*p.h) : QString()));
    model->setItem(row, 6, new QStandardItem(QString::number(p.line)));
  }
  QAbstractItemModel* old = table.model();
  table.setModel(model);
  if (old && old->parent() == &table) delete old;
  table.viewport()->repaint();
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Whether a table shows the engine's points: as many rows, the first and last names
// ("1" and the last block's number, as Gsi16 names its blocks) and the last point's E.
bool ShowsPoints(const QAbstractItemModel& model, const std::vector<survey::Point>& points) {
  const int rows = model.rowCount();
  if (rows != static_cast<int>(points.size()) || rows < 7'000) return false;
  const auto cell = [&](int row, int column) {
    return model.data(model.index(row, column)).toString();
  };
  return cell(0, 0) == QStringLiteral("1") && cell(rows - 1, 0) == QString::number(rows) &&
         std::abs(cell(rows - 1, 3).toDouble() - points.back().e) < 0.001;
}

// The share of an image's pixels that are not white.
double Inked(const QImage& image) {
  long inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != qRgb(255, 255, 255);
  return static_cast<double>(inked) / (static_cast<double>(image.width()) * image.height());
}

// A plain grid of taken cells over an image.
class Cells {
 public:
  Cells(QSize size, double cell)
      : cell_(cell),
        columns_(static_cast<int>(std::ceil(size.width() / cell))),
        rows_(static_cast<int>(std::ceil(size.height() / cell))),
        taken_(static_cast<std::size_t>(columns_) * rows_, 0) {}
  bool Take(double x, double y) {
    const int c = static_cast<int>(x / cell_), r = static_cast<int>(y / cell_);
    if (x < 0 || y < 0 || c >= columns_ || r >= rows_) return false;
    char& taken = taken_[static_cast<std::size_t>(r) * columns_ + c];
    if (taken) return false;
    taken = 1;
    return true;
  }
  bool TakeBox(const QRectF& box) {
    const int c0 = static_cast<int>(std::floor(box.left() / cell_));
    const int c1 = static_cast<int>(std::floor(box.right() / cell_));
    const int r0 = static_cast<int>(std::floor(box.top() / cell_));
    const int r1 = static_cast<int>(std::floor(box.bottom() / cell_));
    if (c0 < 0 || r0 < 0 || c1 >= columns_ || r1 >= rows_) return false;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (taken_[static_cast<std::size_t>(r) * columns_ + c]) return false;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) taken_[static_cast<std::size_t>(r) * columns_ + c] = 1;
    return true;
  }

 private:
  double cell_;
  int columns_, rows_;
  std::vector<char> taken_;
};

// The plan's picture with plain QPainter calls: the extent fitted with the plan's
// margin, one square per 2-pixel cell, rays, stations, then names where there is room.
void DrawPlain(const tevra::points::PointsReading& reading, QImage& image) {
  const auto& pts = reading.points;
  double minE = pts[0].e, maxE = minE, minN = pts[0].n, maxN = minN;
  for (const auto& p : pts) {
    minE = std::min(minE, p.e), maxE = std::max(maxE, p.e);
    minN = std::min(minN, p.n), maxN = std::max(maxN, p.n);
  }
  const double scale = std::min((image.width() - 2 * kFitMargin) / (maxE - minE),
                                (image.height() - 2 * kFitMargin) / (maxN - minN));
  const double cx = image.width() / 2.0, cy = image.height() / 2.0;
  const double ce = (minE + maxE) / 2, cn = (minN + maxN) / 2;
  const auto at = [&](const survey::Point& p) {
    return QPointF(cx + (p.e - ce) * scale, cy - (p.n - cn) * scale);
  };
  Cells dots(image.size(), 2);
  std::vector<int> shown;
  std::vector<int> stations;
  std::vector<QLineF> rays;
  std::vector<QRectF> squares;
  for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
    const QPointF s = at(pts[i]);
    if (pts[i].kind == survey::PointKind::Station) {
      stations.push_back(i);
      continue;
    }
    if (!dots.Take(s.x(), s.y())) continue;
    shown.push_back(i);
    if (reading.stationOf[i] >= 0) rays.emplace_back(at(pts[reading.stationOf[i]]), s);
    squares.emplace_back(s.x() - kDot / 2, s.y() - kDot / 2, kDot, kDot);
  }
  QPainter painter(&image);
  painter.fillRect(image.rect(), Qt::white);
  painter.setPen(QPen(QColor(190, 190, 200), 0));
  painter.drawLines(rays.data(), static_cast<int>(rays.size()));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(70, 70, 70));
  painter.drawRects(squares.data(), static_cast<int>(squares.size()));
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(QColor(20, 70, 200));
  for (const int i : stations) {
    const QPointF s = at(pts[i]);
    painter.drawPolygon(QPolygonF({s + QPointF(0, -kStationHalf * 1.2),
                                   s + QPointF(kStationHalf, kStationHalf * 0.8),
                                   s + QPointF(-kStationHalf, kStationHalf * 0.8)}));
  }
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetricsF metrics(font, &image);
  Cells labels(image.size(), kLabelCell);
  int tries = 0;
  for (const int i : shown) {
    if (++tries > kMaxLabelTries) break;
    const QString name = QString::fromLatin1(pts[i].name.data(),
                                             static_cast<qsizetype>(pts[i].name.size()));
    const QPointF baseline = at(pts[i]) + QPointF(4, -3);
    const QRectF box(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(name),
                     metrics.height());
    if (labels.TakeBox(box)) painter.drawText(baseline, name);
  }
}

double PlainPlanMs(const tevra::points::PointsReading& reading, QImage& image) {
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kRedraws; ++i) DrawPlain(reading, image);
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
    WaitFor([&] { return panel->IsCurrent(); });
    std::printf("%zu points\n", panel->Points().size());
    const Fill typed = TypeAndWait(*view, *panel);

    // The plain table beside the panel, the same size, so that it paints as many rows.
    QTableView plainTable;
    plainTable.resize(panel->Table()->size());
    plainTable.show();
    std::vector<double> panelMs, plainMs;
    std::vector<survey::Point> read;
    for (int i = 0; i < kFills; ++i) {
      panelMs.push_back(PanelFillMs(*panel));
      plainMs.push_back(PlainFillMs(*view, plainTable, read));
      if (!ShowsPoints(*panel->Table()->model(), read) || !ShowsPoints(*plainTable.model(), read)) {
        std::fprintf(stderr, "a table does not show the %zu points read\n", read.size());
        return 2;
      }
    }
    const double panelFill = Median(panelMs), plainFill = Median(plainMs);
    const double ratio = panelFill / plainFill;
    std::printf("BENCH points_gsi16_1MB_table_filled_ms %.1f %.1f %.2f <=1.0\n", panelFill,
                plainFill, ratio);
    std::printf("BENCH points_gsi16_1MB_ui_stall_ms %.1f %.1f - <=50\n", typed.stallMs,
                empty.stallMs);
    missed += ratio > 1.0;
    missed += typed.stallMs > 50;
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
    const double plainMs = PlainPlanMs(*reading, image);
    const double plainInk = Inked(image);
    image.fill(Qt::white);
    const double planMs = PlanRedrawMs(plan, image);
    const double planInk = Inked(image);
    // Thousands of squares and their rays cover a good part of either picture, and the
    // same picture drawn two ways covers about as much.
    std::printf("inked: plan %.3f, plain drawing %.3f\n", planInk, plainInk);
    if (plainInk < 0.05 || planInk < 0.05 || planInk > 2 * plainInk || plainInk > 2 * planInk) {
      std::fprintf(stderr, "the plan and the plain drawing do not show the same points\n");
      return 2;
    }
    const double ratio = planMs / plainMs;
    std::printf("BENCH points_plan_redraw_100k_ms %.1f %.1f %.2f <=1.5\n", planMs, plainMs, ratio);
    missed += ratio > 1.5;
  }
  std::filesystem::remove_all(config);
  return missed ? 1 : 0;
}
