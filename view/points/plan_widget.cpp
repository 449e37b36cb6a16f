#include "view/points/plan_widget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/mbcs/pane_codec.h"
#include "view/points/plan_decorations.h"

namespace tevra::points {
namespace {

constexpr double kFitMargin = 24;     // pixels left free around "fit all"
constexpr double kDot = 3;            // a point's square, pixels
constexpr double kStation = 5;        // half a station triangle's width
constexpr double kPickRadius = 8;     // how near a click must be to choose a point
constexpr double kDragThreshold = 4;  // a press that moves less is a click
constexpr int kLabelCell = 4;         // label room is kept on a grid of this many pixels
// Past this many tries the plan is full of names; the rest would not find room.
constexpr int kMaxLabelTries = 4000;
// The size the plan is drawn at when it has never been shown.
constexpr QSizeF kDefaultSize{800, 600};

const QColor kShotColor{70, 70, 70};
const QColor kCoordinateColor{0, 128, 60};
const QColor kStationColor{20, 70, 200};
const QColor kRayColor{190, 190, 200};
const QColor kSelectedColor{220, 30, 30};

// Cells of a grid over a target, each taken at most once.
class Occupancy {
 public:
  Occupancy(const QRectF& target, double cell)
      : origin_(target.topLeft()),
        cell_(cell),
        columns_(std::max(1, static_cast<int>(std::ceil(target.width() / cell)))),
        rows_(std::max(1, static_cast<int>(std::ceil(target.height() / cell)))),
        taken_(static_cast<std::size_t>(columns_) * rows_, 0) {}

  // Takes the cell of p; false when it was taken already or p lies outside.
  bool Take(QPointF p) {
    const int c = static_cast<int>((p.x() - origin_.x()) / cell_);
    const int r = static_cast<int>((p.y() - origin_.y()) / cell_);
    if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return false;
    auto& cell = taken_[static_cast<std::size_t>(r) * columns_ + c];
    if (cell) return false;
    cell = 1;
    return true;
  }
  // Takes every cell of rect, unless one of them is taken or rect leaves the grid.
  bool TakeRect(const QRectF& rect) {
    const int c0 = static_cast<int>(std::floor((rect.left() - origin_.x()) / cell_));
    const int c1 = static_cast<int>(std::floor((rect.right() - origin_.x()) / cell_));
    const int r0 = static_cast<int>(std::floor((rect.top() - origin_.y()) / cell_));
    const int r1 = static_cast<int>(std::floor((rect.bottom() - origin_.y()) / cell_));
    if (c0 < 0 || r0 < 0 || c1 >= columns_ || r1 >= rows_) return false;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (taken_[static_cast<std::size_t>(r) * columns_ + c]) return false;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) taken_[static_cast<std::size_t>(r) * columns_ + c] = 1;
    return true;
  }

 private:
  QPointF origin_;
  double cell_;
  int columns_;
  int rows_;
  std::vector<unsigned char> taken_;
};

QPolygonF Triangle(QPointF at, double half) {
  return QPolygonF({at + QPointF(0, -half * 1.2), at + QPointF(half, half * 0.8),
                    at + QPointF(-half, half * 0.8)});
}

}  // namespace

QPointF PlanWidget::Frame::ToScreen(double e, double n) const {
  return {target.center().x() + (e - center.x()) * scale,
          target.center().y() - (n - center.y()) * scale};
}

QPointF PlanWidget::Frame::ToWorld(QPointF screen) const {
  return {center.x() + (screen.x() - target.center().x()) / scale,
          center.y() - (screen.y() - target.center().y()) / scale};
}

PlanWidget::PlanWidget(QWidget* parent) : QWidget(parent) {
  setMinimumSize(120, 120);
  setMouseTracking(true);  // the pointer's position is shown while it moves
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(false);
}

void PlanWidget::SetReading(std::shared_ptr<const PointsReading> reading) {
  reading_ = std::move(reading);
  ++generation_;
  index_.Build(reading_ ? reading_->points : std::vector<survey::Point>{});
  if (selected_ >= static_cast<int>(reading_ ? reading_->points.size() : 0)) selected_ = -1;
  if (!userMoved_) FitAll();
  // A plan that grows under a resting pointer moves the world beneath it.
  if (underMouse()) EmitPointer(mapFromGlobal(QCursor::pos()).toPointF());
  update();
}

void PlanWidget::SetSelected(int point) {
  if (point == selected_) return;
  selected_ = point;
  // A chosen point out of sight is brought to the middle.
  if (point >= 0 && !rect().contains(ScreenPos(point).toPoint())) {
    const survey::Point& p = reading_->points[point];
    center_ = QPointF(p.e, p.n);
    userMoved_ = true;
  }
  update();
}

void PlanWidget::SetRays(bool on) {
  rays_ = on;
  update();
}

void PlanWidget::FitAll() {
  userMoved_ = false;
  const QRectF extent = index_.Extent();
  const QSizeF size = width() > 0 && height() > 0 ? QSizeF(this->size()) : kDefaultSize;
  center_ = extent.center();
  const double w = std::max(1.0, size.width() - 2 * kFitMargin);
  const double h = std::max(1.0, size.height() - 2 * kFitMargin);
  if (extent.width() <= 0 && extent.height() <= 0) {
    scale_ = 10;  // one point, or none: a metre is ten pixels
  } else {
    scale_ = std::min(extent.width() > 0 ? w / extent.width() : 1e300,
                      extent.height() > 0 ? h / extent.height() : 1e300);
  }
  update();
}

PlanWidget::Frame PlanWidget::WidgetFrame() const {
  const QSizeF size = width() > 0 && height() > 0 ? QSizeF(this->size()) : kDefaultSize;
  return Frame{center_, scale_, QRectF(QPointF(0, 0), size)};
}

QPointF PlanWidget::ScreenPos(int point) const {
  if (!reading_ || point < 0 || point >= static_cast<int>(reading_->points.size())) return {};
  const survey::Point& p = reading_->points[point];
  return WidgetFrame().ToScreen(p.e, p.n);
}

// What one drawing shows: the widget's view scaled into a target, and the points in
// sight, one for each spot (points that fall on the same spot make one dot).
struct PlanWidget::Scene {
  Frame f;
  double k = 1;             // target units per widget pixel
  std::vector<int> others;  // points in sight other than stations
  std::vector<QPointF> at;  // where each of those is drawn
  std::vector<int> stations;
};

PlanWidget::Scene PlanWidget::Layout(const QRectF& target) const {
  const Frame shown = WidgetFrame();
  Scene scene;
  scene.k = std::min(target.width() / shown.target.width(),
                     target.height() / shown.target.height());
  scene.f = Frame{center_, scale_ * scene.k, target};
  const Frame& f = scene.f;
  const auto& pts = reading_->points;
  // Only the cells in sight.
  const QPointF w0 = f.ToWorld(target.topLeft()), w1 = f.ToWorld(target.bottomRight());
  Occupancy dots(target, 2 * scene.k);
  Occupancy stationSpots(target, 2 * scene.k);
  std::vector<int> stations;
  const auto visit = [&](int i) {
    const QPointF s = f.ToScreen(pts[i].e, pts[i].n);
    if (pts[i].kind == survey::PointKind::Station) {
      if (target.contains(s)) stations.push_back(i);
      return;
    }
    if (!dots.Take(s)) return;
    scene.others.push_back(i);
    scene.at.push_back(s);
  };
  // With everything in sight the points are read in input order, straight through
  // memory; the index's cell order would jump about a million points for nothing.
  const QRectF area = QRectF(w0, w1).normalized();
  if (area.contains(index_.Extent())) {
    for (int i = 0; i < static_cast<int>(pts.size()); ++i) visit(i);
  } else {
    index_.ForEachIn(area, visit);
  }
  for (int i : stations)
    if (stationSpots.Take(f.ToScreen(pts[i].e, pts[i].n))) scene.stations.push_back(i);
  return scene;
}

void PlanWidget::Render(QPainter& painter, const QRectF& target) const {
  Draw(painter, target, true);
}

void PlanWidget::Draw(QPainter& painter, const QRectF& target, bool selection) const {
  painter.save();
  painter.setClipRect(target);
  painter.fillRect(target, Qt::white);
  if (reading_ && !reading_->points.empty() && !target.isEmpty()) {
    const Scene scene = Layout(target);
    if (rays_) DrawRays(painter, scene);
    DrawMarks(painter, scene);
    if (selection) DrawSelection(painter, scene);
    // The plan's own marks at its edges, then the names over all, so that nothing drawn
    // hides a point's name (one near the edge reaches over the grid's numbers).
    DrawPlanDecorations(painter, PlanView{scene.f.center, scene.f.scale, target, scene.k},
                        reading_->unit);
    DrawLabels(painter, scene);
  }
  painter.restore();
}

void PlanWidget::DrawRays(QPainter& painter, const Scene& scene) const {
  const auto& pts = reading_->points;
  std::vector<QLineF> rays;
  for (std::size_t j = 0; j < scene.others.size(); ++j) {
    const int station = reading_->stationOf[scene.others[j]];
    if (station < 0) continue;
    rays.emplace_back(scene.f.ToScreen(pts[station].e, pts[station].n), scene.at[j]);
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(kRayColor, 0));
  painter.drawLines(rays.data(), static_cast<int>(rays.size()));
}

// Squares for shots and coordinate points, triangles for stations.
void PlanWidget::DrawMarks(QPainter& painter, const Scene& scene) const {
  const auto& pts = reading_->points;
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  const double d = kDot * scene.k;
  std::vector<QRectF> shots, coordinates;
  for (std::size_t j = 0; j < scene.others.size(); ++j) {
    const QRectF square(scene.at[j].x() - d / 2, scene.at[j].y() - d / 2, d, d);
    const bool coordinate = pts[scene.others[j]].kind == survey::PointKind::Coordinate;
    (coordinate ? coordinates : shots).push_back(square);
  }
  painter.setBrush(kShotColor);
  painter.drawRects(shots.data(), static_cast<int>(shots.size()));
  painter.setBrush(kCoordinateColor);
  painter.drawRects(coordinates.data(), static_cast<int>(coordinates.size()));

  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(kStationColor);
  for (int i : scene.stations)
    painter.drawPolygon(Triangle(scene.f.ToScreen(pts[i].e, pts[i].n), kStation * scene.k));
}

void PlanWidget::DrawSelection(QPainter& painter, const Scene& scene) const {
  if (selected_ < 0 || selected_ >= static_cast<int>(reading_->points.size())) return;
  const survey::Point& p = reading_->points[selected_];
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kSelectedColor, 2 * scene.k));
  painter.drawEllipse(scene.f.ToScreen(p.e, p.n), 7 * scene.k, 7 * scene.k);
}

// Names where they find room, stations' first. Each sits on a patch of the background's
// colour, so that rays and dots beneath it never make it unreadable; the names stay
// text (a PDF or SVG keeps them searchable). A patch costs one rectangle: an outline of
// every glyph cost several times the drawing of a million points.
void PlanWidget::DrawLabels(QPainter& painter, const Scene& scene) const {
  const auto& pts = reading_->points;
  const double k = scene.k;
  QFont font = painter.font();
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(11 * k))));
  painter.setFont(font);
  const QFontMetricsF metrics(font, painter.device());
  Occupancy room(scene.f.target, kLabelCell * k);
  struct Label {
    QPointF baseline;
    QString name;
    QRectF box;
    bool station;
  };
  std::vector<Label> labels;
  int tries = 0;
  const auto place = [&](int i, QPointF s) {
    if (pts[i].name.empty() || tries >= kMaxLabelTries) return;
    ++tries;
    QString name = mbcs::BytesToPane(pts[i].name);
    const QPointF baseline = s + QPointF(4 * k, -3 * k);
    const QRectF box(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(name),
                     metrics.height());
    if (!room.TakeRect(box)) return;
    labels.push_back({baseline, std::move(name), box, pts[i].kind == survey::PointKind::Station});
  };
  for (int i : scene.stations) place(i, scene.f.ToScreen(pts[i].e, pts[i].n));
  for (std::size_t j = 0; j < scene.others.size(); ++j) place(scene.others[j], scene.at[j]);

  painter.setRenderHint(QPainter::Antialiasing, false);
  const double pad = 1.5 * k;
  for (const Label& label : labels)
    painter.fillRect(label.box.adjusted(-pad, -pad, pad, pad), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const Label& label : labels) {
    painter.setPen(label.station ? kStationColor : Qt::black);
    painter.drawText(label.baseline, label.name);
  }
}

// The picture without the selection is kept while the view stays the same, so that
// choosing points one after another (down the table, say) costs a copy of it and a
// circle, not a drawing of every point.
void PlanWidget::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const Shown shown{generation_, center_, scale_, rays_, size(), ratio};
  if (cache_.isNull() || !(shown == cached_)) {
    cache_ = QPixmap(size() * ratio);
    cache_.setDevicePixelRatio(ratio);
    QPainter picture(&cache_);
    Draw(picture, rect(), false);
    cached_ = shown;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, cache_);
  if (reading_ && !reading_->points.empty()) {
    Scene scene;
    scene.f = WidgetFrame();
    DrawSelection(painter, scene);
  }
}

void PlanWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!userMoved_) FitAll();
}

void PlanWidget::wheelEvent(QWheelEvent* event) {
  const double factor = std::pow(1.0015, event->angleDelta().y());
  if (factor == 1.0) return;
  // The spot under the pointer stays under it.
  const QPointF pointer = event->position();
  const QPointF world = WidgetFrame().ToWorld(pointer);
  scale_ = std::clamp(scale_ * factor, 1e-9, 1e9);
  const QPointF middle = QRectF(rect()).center();
  center_ = QPointF(world.x() - (pointer.x() - middle.x()) / scale_,
                    world.y() + (pointer.y() - middle.y()) / scale_);
  userMoved_ = true;
  update();
  event->accept();
}

void PlanWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  dragging_ = false;
  pressAt_ = event->position().toPoint();
  centerAtPress_ = center_;
}

void PlanWidget::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_) Pan(event->position() - QPointF(pressAt_));
  EmitPointer(event->position());
}

void PlanWidget::Pan(QPointF delta) {
  if (!dragging_ && std::hypot(delta.x(), delta.y()) < kDragThreshold) return;
  dragging_ = true;
  setCursor(Qt::ClosedHandCursor);
  center_ = QPointF(centerAtPress_.x() - delta.x() / scale_,
                    centerAtPress_.y() + delta.y() / scale_);
  userMoved_ = true;
  update();
}

void PlanWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit pointerLeft();
}

// An empty plan has no grid to speak of: no position.
void PlanWidget::EmitPointer(QPointF at) {
  if (!reading_ || reading_->points.empty()) {
    emit pointerLeft();
    return;
  }
  const QPointF world = WidgetFrame().ToWorld(at);
  emit pointerMoved(world.x(), world.y());
}

void PlanWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (dragging_) {
    dragging_ = false;
    unsetCursor();
    return;
  }
  const int point = PointNear(event->position());
  if (point < 0) return;
  SetSelected(point);
  emit pointChosen(point);
}

int PlanWidget::PointNear(QPointF screen) const {
  if (!reading_) return -1;
  const Frame f = WidgetFrame();
  const QPointF a = f.ToWorld(screen - QPointF(kPickRadius, kPickRadius));
  const QPointF b = f.ToWorld(screen + QPointF(kPickRadius, kPickRadius));
  int best = -1;
  double bestDistance = kPickRadius * kPickRadius;
  index_.ForEachIn(QRectF(a, b).normalized(), [&](int i) {
    const QPointF s = f.ToScreen(reading_->points[i].e, reading_->points[i].n);
    const double dx = s.x() - screen.x(), dy = s.y() - screen.y();
    const double distance = dx * dx + dy * dy;
    // The first in input order wins a tie, as ForEachIn visits a cell in that order.
    if (distance < bestDistance || (distance == bestDistance && best > i)) {
      best = i;
      bestDistance = distance;
    }
  });
  return best;
}

}  // namespace tevra::points
