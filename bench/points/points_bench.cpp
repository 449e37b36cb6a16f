// Figures of the points panel, each against a baseline measured in this run:
//   - a 1,000,000-byte GSI-16 document read into the panel's table (its reading started
//     at once, without the pause it leaves for typing), against the same bytes taken
//     from the editor, read by the engine and put in a plain QStandardItemModel shown in
//     a QTableView; both tables are checked against the engine's points
//   - the longest stall of the user-interface thread while the panel reads after a few
//     keystrokes (target <= 50 ms), with an empty document's as its reference
//   - one redraw of the plan at 100,000 and at 1,000,000 points, against plain QPainter
//     calls drawing the same picture: one square per 2-pixel cell, a ray to each from its
//     station, the stations, and names where a 4-pixel grid has room; both images must
//     show points
//   - a 1,000,000-point GSI-16 file opened into the panel alone: the peak memory beyond
//     the file per point; scrolling and choosing rows in its table against a plain
//     QTableView over a plain model of the same points; sorting the table by a column
//     against std::stable_sort of that column's values
// Runs on the offscreen platform unless another is chosen. Exit status 1 when a target
// is missed, 2 when what was timed is not what it should be.
#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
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
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "survey/format.h"
#include "view/points/plan_widget.h"
#include "view/points/point_table_model.h"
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
constexpr int kLargePoints = 1'000'000;
constexpr int kSteps = 200;  // scroll positions and rows chosen, each painted
constexpr int kSorts = 3;    // of each column, the median reported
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

double PlanRedrawMs(const tevra::points::PlanWidget& plan, QImage& image) {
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
// ("1" and the last block's number, as Gsi16 names its blocks) and the last point's E,
// three columns after the name (the panel's table has its warnings column first).
bool ShowsPoints(const QAbstractItemModel& model, const std::vector<survey::Point>& points,
                 int nameColumn) {
  const int rows = model.rowCount();
  if (rows != static_cast<int>(points.size()) || rows < 7'000) return false;
  const auto cell = [&](int row, int column) {
    return model.data(model.index(row, column)).toString();
  };
  return cell(0, nameColumn) == QStringLiteral("1") &&
         cell(rows - 1, nameColumn) == QString::number(rows) &&
         std::abs(cell(rows - 1, nameColumn + 3).toDouble() - points.back().e) < 0.001;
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
void DrawPlain(const std::vector<survey::Point>& pts, const std::vector<int>& stationOf,
               QImage& image) {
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
    if (stationOf[i] >= 0) rays.emplace_back(at(pts[stationOf[i]]), s);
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

double PlainPlanMs(const std::vector<survey::Point>& pts, const std::vector<int>& stationOf,
                   QImage& image) {
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kRedraws; ++i) DrawPlain(pts, stationOf, image);
  return static_cast<double>(clock.nsecsElapsed()) / 1e6 / kRedraws;
}

// Each shot's station, as the plan finds it: the latest station before it.
std::vector<int> StationsOf(const std::vector<survey::Point>& pts) {
  std::vector<int> stationOf(pts.size(), -1);
  int station = -1;
  for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
    if (pts[i].kind == survey::PointKind::Station) station = i;
    else if (pts[i].kind == survey::PointKind::Observation) stationOf[i] = station;
  }
  return stationOf;
}

// One redraw of the plan as shown against the plain drawing of the same points at the
// plan's size; false when the two pictures do not show the same points.
bool PlanFigure(const tevra::points::PlanWidget& plan, const std::vector<survey::Point>& pts,
                const char* name, double target, int& missed) {
  QImage image(plan.size(), QImage::Format_ARGB32_Premultiplied);
  const double plainMs = PlainPlanMs(pts, StationsOf(pts), image);
  const double plainInk = Inked(image);
  image.fill(Qt::white);
  const double planMs = PlanRedrawMs(plan, image);
  const double planInk = Inked(image);
  // Thousands of squares and their rays cover a good part of either picture, and the
  // same picture drawn two ways covers about as much.
  std::printf("inked: plan %.3f, plain drawing %.3f\n", planInk, plainInk);
  if (plainInk < 0.05 || planInk < 0.05 || planInk > 2 * plainInk || plainInk > 2 * planInk) {
    std::fprintf(stderr, "the plan and the plain drawing do not show the same points\n");
    return false;
  }
  const double ratio = planMs / plainMs;
  std::printf("BENCH %s %.1f %.1f %.2f <=%.1f\n", name, planMs, plainMs, ratio, target);
  missed += ratio > target;
  return true;
}

// A field of /proc/self/status ("VmRSS:", "VmHWM:"), in bytes.
long StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == field) {
      long kb = 0;
      status >> kb;
      return kb * 1024;
    }
  return -1;
}

// The peak (VmHWM) counts afresh from now (the kernel's clear_refs, value 5).
bool ResetPeak() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  refs.flush();
  return static_cast<bool>(refs);
}

// A table model as anyone would write it over a vector of points: each cell made when
// the view asks for it, the panel's eight columns (the first, its warnings, left empty).
class PlainPointModel : public QAbstractTableModel {
 public:
  explicit PlainPointModel(const std::vector<survey::Point>& points) : points_(points) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(points_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 8;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    const survey::Point& p = points_[index.row()];
    switch (index.column()) {
      case 1:
        return QString::fromLatin1(p.name.data(), static_cast<qsizetype>(p.name.size()));
      case 2:
        return QString::fromLatin1(p.code.data(), static_cast<qsizetype>(p.code.size()));
      case 3:
        return QString::fromLatin1(survey::KindCode(p.kind));
      case 4:
        return Coordinate(p.e);
      case 5:
        return Coordinate(p.n);
      case 6:
        return p.h ? Coordinate(*p.h) : QString();
      case 7:
        return QString::number(p.line);
    }
    return {};
  }

 private:
  const std::vector<survey::Point>& points_;
};

// Scrolls through the table in kSteps jumps, then chooses kSteps rows here and there,
// painting after each; false when the last row chosen is not the current one.
bool ScrollAndChoose(QTableView& table, double& ms) {
  const int rows = table.model()->rowCount();
  QScrollBar* bar = table.verticalScrollBar();
  std::mt19937 random(7);
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i <= kSteps; ++i) {
    bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * i / kSteps));
    table.viewport()->repaint();
  }
  int row = 0;
  for (int i = 0; i < kSteps; ++i) {
    row = static_cast<int>(random() % static_cast<unsigned>(rows));
    table.selectRow(row);
    table.scrollTo(table.model()->index(row, 1));
    table.viewport()->repaint();
  }
  ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  return table.currentIndex().row() == row && bar->maximum() > 0;
}

// A column's sort key as the table compares it.
template <typename Key>
std::vector<Key> ColumnInRowOrder(const tevra::points::PointTableModel& model,
                                  const std::vector<survey::Point>& pts,
                                  Key (*key)(const survey::Point&)) {
  std::vector<Key> values(pts.size());
  for (int row = 0; row < static_cast<int>(pts.size()); ++row)
    values[row] = key(pts[model.PointAt(row)]);
  return values;
}

double KeyE(const survey::Point& p) { return p.e; }
std::string KeyName(const survey::Point& p) { return p.name; }

// Sorts the panel's table by a column as a click on its header does, against
// std::stable_sort of the same column's values in the order the table had; false when
// the table's rows are not in order afterwards.
template <typename Key>
bool SortFigure(QTableView& table, const std::vector<survey::Point>& pts, int column,
                Key (*key)(const survey::Point&), const char* name, int& missed) {
  auto& model = *static_cast<tevra::points::PointTableModel*>(table.model());
  std::vector<double> panelMs, plainMs;
  for (int i = 0; i < kSorts; ++i) {
    // From the input order each time, as the plain sort starts from it.
    table.sortByColumn(tevra::points::PointTableModel::kLine, Qt::AscendingOrder);
    std::vector<Key> values = ColumnInRowOrder(model, pts, key);
    QElapsedTimer clock;
    clock.start();
    std::stable_sort(values.begin(), values.end());
    plainMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    clock.restart();
    table.sortByColumn(column, Qt::AscendingOrder);
    panelMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    for (int row = 1; row < static_cast<int>(pts.size()); ++row)
      if (key(pts[model.PointAt(row)]) < key(pts[model.PointAt(row - 1)]) ||
          !(key(pts[model.PointAt(row)]) == values[row])) {
        std::fprintf(stderr, "%s: the table is not in order at row %d\n", name, row);
        return false;
      }
  }
  const double panel = Median(panelMs), plain = Median(plainMs);
  std::printf("BENCH %s %.1f %.1f %.2f <=3\n", name, panel, plain, panel / plain);
  missed += panel / plain > 3;
  return true;
}

// The 1,000,000-point file's figures; false when what was timed is wrong.
bool LargeFileFigures(const std::filesystem::path& config, int& missed) {
  const auto file = config / "robotic-day.gsi";
  {
    const std::string text = Gsi16(std::string::size_type(1) << 34, kLargePoints);
    std::ofstream(file, std::ios::binary) << text;
  }
  const auto fileBytes = static_cast<double>(std::filesystem::file_size(file));

  QMainWindow window;
  auto* view = new tevra::CTEVRAView;
  tevra::CTEVRADoc doc(view);
  view->SetDocument(&doc);
  window.setCentralWidget(view);
  auto* panel = new tevra::CPointsPanel(view, &window);
  window.addDockWidget(Qt::RightDockWidgetArea, panel);
  window.resize(1280, 800);
  window.show();
  WaitFor([&] { return panel->IsCurrent(); });

  const long before = StatusBytes("VmRSS:");
  if (!ResetPeak()) return false;
  QElapsedTimer clock;
  clock.start();
  panel->OpenFile(QString::fromStdString(file.string()));
  WaitFor([&] { return !panel->IsReadingFile(); });
  const double openMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  const long peak = StatusBytes("VmHWM:");
  const std::vector<survey::Point>& pts = panel->Points();
  std::printf("file: %.0f bytes, %zu points, shown in %.0f ms\n", fileBytes, pts.size(), openMs);
  if (pts.size() != static_cast<std::size_t>(kLargePoints) ||
      panel->Table()->model()->rowCount() != kLargePoints || panel->ShownFile().isEmpty()) {
    std::fprintf(stderr, "the panel does not show the file's %d points\n", kLargePoints);
    return false;
  }
  const double perPoint = (static_cast<double>(peak - before) - fileBytes) / kLargePoints;
  std::printf("BENCH points_1M_file_peak_bytes_per_point %.0f - - <=300\n", perPoint);
  missed += perPoint > 300;

  QTableView& table = *panel->Table();
  PlainPointModel plainModel(pts);
  QTableView plainTable;
  plainTable.setModel(&plainModel);
  plainTable.setSelectionBehavior(QAbstractItemView::SelectRows);
  plainTable.setSelectionMode(QAbstractItemView::SingleSelection);
  plainTable.verticalHeader()->setDefaultSectionSize(table.verticalHeader()->defaultSectionSize());
  for (int column = 0; column < 8; ++column)
    plainTable.setColumnWidth(column, table.columnWidth(column));
  plainTable.resize(table.size());
  plainTable.show();
  // Both windows shown and painted once before anything is timed.
  QElapsedTimer settle;
  settle.start();
  WaitFor([&] { return settle.elapsed() > 200; });
  std::vector<double> panelMs, plainMs;
  for (int i = 0; i < kFills; ++i) {
    double panelOne = 0, plainOne = 0;
    if (!ScrollAndChoose(table, panelOne) || !ScrollAndChoose(plainTable, plainOne)) {
      std::fprintf(stderr, "a table did not scroll or choose its rows\n");
      return false;
    }
    panelMs.push_back(panelOne);
    plainMs.push_back(plainOne);
  }
  const double panelScroll = Median(panelMs), plainScroll = Median(plainMs);
  std::printf("BENCH points_1M_scroll_choose_ms %.1f %.1f %.2f <=2\n", panelScroll, plainScroll,
              panelScroll / plainScroll);
  missed += panelScroll / plainScroll > 2;

  using Model = tevra::points::PointTableModel;
  if (!SortFigure(table, pts, Model::kE, KeyE, "points_1M_sort_e_ms", missed) ||
      !SortFigure(table, pts, Model::kName, KeyName, "points_1M_sort_name_ms", missed))
    return false;

  panel->Plan()->FitAll();
  return PlanFigure(*panel->Plan(), pts, "points_plan_redraw_1M_ms", 2.0, missed);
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
      if (!ShowsPoints(*panel->Table()->model(), read, tevra::points::PointTableModel::kName) ||
          !ShowsPoints(*plainTable.model(), read, 0)) {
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
    if (!PlanFigure(plan, reading->points, "points_plan_redraw_100k_ms", 1.5, missed)) return 2;
  }
  if (!LargeFileFigures(config, missed)) return 2;
  std::filesystem::remove_all(config);
  return missed ? 1 : 0;
}
