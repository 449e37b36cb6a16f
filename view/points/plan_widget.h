#pragma once
// The plan: north up, one scale on both axes, stations apart from other points, names
// where there is room (drawn last, each with a halo, so that nothing hides them), rays
// from each station to its shots. The wheel zooms around the pointer, dragging pans, a
// click chooses the nearest point. A scale bar, an arrow for grid north and the grid
// coordinates at the edges are part of every picture of it (plan_decorations.h).
#include <cstdint>
#include <memory>

#include <QPixmap>

#include <QWidget>

#include "view/points/plan_index.h"
#include "view/points/points_reading.h"

namespace tevra::points {

class PlanWidget : public QWidget {
  Q_OBJECT
 public:
  explicit PlanWidget(QWidget* parent = nullptr);

  // A new reading keeps the user's zoom and pan; until the user has moved the plan it
  // keeps every point in sight (a download grows the plan as it arrives).
  void SetReading(std::shared_ptr<const PointsReading> reading);
  void SetSelected(int point);
  int Selected() const { return selected_; }
  void SetRays(bool on);
  bool Rays() const { return rays_; }
  void FitAll();

  // Draws what the widget shows, fitted into target (any painter: an image, SVG, PDF,
  // a printer).
  void Render(QPainter& painter, const QRectF& target) const;
  // Where a point is drawn in the widget.
  QPointF ScreenPos(int point) const;

 signals:
  void pointChosen(int point);
  // The world position (E, N) under the pointer as it moves over the plan, and its
  // leaving.
  void pointerMoved(double e, double n);
  void pointerLeft();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Frame {  // world (E, N) to the pixels of a target
    QPointF center;
    double scale = 1;  // pixels per unit
    QRectF target;
    QPointF ToScreen(double e, double n) const;
    QPointF ToWorld(QPointF screen) const;
  };
  Frame WidgetFrame() const;
  struct Scene;
  Scene Layout(const QRectF& target) const;
  void Draw(QPainter& painter, const QRectF& target, bool selection) const;
  void DrawRays(QPainter& painter, const Scene& scene) const;
  void DrawMarks(QPainter& painter, const Scene& scene) const;
  void DrawSelection(QPainter& painter, const Scene& scene) const;
  void DrawLabels(QPainter& painter, const Scene& scene) const;
  int PointNear(QPointF screen) const;
  void Pan(QPointF delta);  // a drag by delta since the press
  void EmitPointer(QPointF at);

  // What the kept picture shows; another reading, view or size draws it again.
  struct Shown {
    std::uint64_t generation = 0;
    QPointF center;
    double scale = 0;
    bool rays = false;
    QSize size;
    qreal ratio = 0;
    bool operator==(const Shown&) const = default;
  };

  std::shared_ptr<const PointsReading> reading_;
  std::uint64_t generation_ = 0;  // counts readings set
  QPixmap cache_;
  Shown cached_;
  PlanIndex index_;
  QPointF center_;
  double scale_ = 1;
  bool userMoved_ = false;
  bool rays_ = true;
  int selected_ = -1;
  QPoint pressAt_;
  QPointF centerAtPress_;
  bool dragging_ = false;
  bool pressed_ = false;
};

}  // namespace tevra::points
