#pragma once
// What makes the plan read as a map: a scale bar, an arrow for grid north and the grid
// coordinates at its edges. They keep to the plan's margins, which "fit all" leaves free
// of points: E along the top edge, N along the left edge (reading upwards, as on a map
// sheet), the scale bar at the bottom left and the arrow at the bottom right.
#include <QPointF>
#include <QRectF>

#include "survey/point.h"

class QPainter;

namespace tevra::points {

// How the plan maps the world onto a target: the world point at the target's middle,
// target pixels per unit, and target pixels per widget pixel (a picture twice the
// widget's size draws everything twice as large).
struct PlanView {
  QPointF center;
  double scale = 1;
  QRectF target;
  double k = 1;
};

// Draws the scale bar (labelled with the unit of the data, none when it is not known),
// the north arrow and the edge coordinates over whatever the plan holds.
void DrawPlanDecorations(QPainter& painter, const PlanView& view, survey::LinearUnit unit);

}  // namespace tevra::points
