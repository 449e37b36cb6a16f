#include "view/points/plan_decorations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

namespace tevra::points {
namespace {

// In widget pixels; a larger picture scales them all by its k.
constexpr double kFontPx = 10;
constexpr double kTick = 4;               // a coordinate tick's length, in from the edge
constexpr double kTickGap = 2;            // between a tick and its label
constexpr double kCornerInset = 6;        // the scale bar and the arrow from the edges
constexpr double kLeastTickSpacing = 80;  // a calm grid, whatever the font
constexpr double kLabelGap = 16;          // at least this between two coordinates
constexpr double kHalo = 1.5;
constexpr double kBarHeight = 4;
constexpr double kArrowHeight = 18;
constexpr double kArrowHalfWidth = 5;

const QColor kInkColor{50, 50, 50};

QString UnitSymbol(survey::LinearUnit unit) {
  switch (unit) {
    case survey::LinearUnit::Metre:
      return QStringLiteral("m");
    case survey::LinearUnit::Foot:
      return QStringLiteral("ft");
    case survey::LinearUnit::UsFoot:
      return QStringLiteral("US ft");
    case survey::LinearUnit::Unknown:
      break;
  }
  return {};
}

// 1, 2 or 5 times a power of ten: the one nearest to `about` (as a ratio), or the least
// one not below `least`.
double RoundNearest(double about) {
  const double power = std::pow(10.0, std::floor(std::log10(about)));
  double best = power;
  for (double m : {2.0, 5.0, 10.0})
    if (std::abs(std::log(m * power / about)) < std::abs(std::log(best / about))) best = m * power;
  return best;
}

double RoundAtLeast(double least) {
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= least * (1 - 1e-12)) return m * power;
  return 10 * power;
}

// The decimals that show every multiple of a round step exactly: 0.2 needs one, 50 none.
int Decimals(double step) {
  return std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 12);
}

QString Number(double value, int decimals) { return QString::number(value, 'f', decimals); }

// The plan's edges and the world they show.
struct Edges {
  const PlanView& view;
  const QFontMetricsF& metrics;
  double eLo, eHi, nLo, nHi;  // the world at the target's edges
  double strip;               // the depth of a row of ticks and coordinates
  double X(double e) const { return view.target.center().x() + (e - view.center.x()) * view.scale; }
  double Y(double n) const { return view.target.center().y() - (n - view.center.y()) * view.scale; }
};

// The grid step: round, no closer than kLeastTickSpacing, and wide enough for the
// widest coordinate, so that neighbours never touch.
double GridStep(const Edges& edges) {
  const double k = edges.view.k;
  double step = RoundAtLeast(kLeastTickSpacing * k / edges.view.scale);
  for (int tries = 0; tries < 8; ++tries) {
    const int decimals = Decimals(step);
    double widest = 0;
    for (double value : {edges.eLo, edges.eHi, edges.nLo, edges.nHi})
      widest = std::max(widest, edges.metrics.horizontalAdvance(Number(value, decimals)));
    const double need = (widest + kLabelGap * k) / edges.view.scale;
    if (step >= need) break;
    step = RoundAtLeast(need);
  }
  return step;
}

// The multiples of step from lo to hi, at most a few dozen.
std::vector<double> Multiples(double lo, double hi, double step) {
  std::vector<double> values;
  for (double i = std::ceil(lo / step); i <= std::floor(hi / step) && values.size() < 200; ++i)
    values.push_back(i == 0 ? 0.0 : i * step);
  return values;
}

// A length about a fifth of the width: two bars, dark and light, and its length.
void DrawScaleBar(QPainter& painter, const Edges& edges, survey::LinearUnit unit) {
  const PlanView& v = edges.view;
  const double k = v.k;
  const double length = RoundNearest(v.target.width() / 5 / v.scale);
  QString text = Number(length, Decimals(length));
  if (const QString symbol = UnitSymbol(unit); !symbol.isEmpty()) text += ' ' + symbol;

  const double pixels = length * v.scale;
  const double h = edges.metrics.height();
  const QRectF row(v.target.left() + kCornerInset * k, v.target.bottom() - kCornerInset * k - h,
                   pixels + 5 * k + edges.metrics.horizontalAdvance(text), h);
  const double pad = kHalo * k;
  painter.fillRect(row.adjusted(-pad, -pad, pad, pad), Qt::white);
  const QRectF bar(row.left(), row.center().y() - kBarHeight * k / 2, pixels, kBarHeight * k);
  painter.setPen(QPen(kInkColor, k));
  painter.setBrush(kInkColor);
  painter.drawRect(QRectF(bar.left(), bar.top(), pixels / 2, bar.height()));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(bar.center().x(), bar.top(), pixels / 2, bar.height()));
  painter.drawText(QPointF(bar.right() + 5 * k, row.top() + edges.metrics.ascent()), text);
}

// Grid north is straight up: the plan is drawn on the grid, not turned to true north.
void DrawNorthArrow(QPainter& painter, const Edges& edges) {
  const PlanView& v = edges.view;
  const double k = v.k;
  const double h = edges.metrics.height();
  const double x = v.target.right() - (kCornerInset + kArrowHalfWidth + 1) * k;
  const double bottom = v.target.bottom() - kCornerInset * k;
  const double tip = bottom - kArrowHeight * k;
  const QRectF box(x - (kArrowHalfWidth + 1) * k, tip - h, 2 * (kArrowHalfWidth + 1) * k,
                   h + kArrowHeight * k);
  const double pad = kHalo * k;
  painter.fillRect(box.adjusted(-pad, -pad, pad, pad), Qt::white);
  const double half = kArrowHalfWidth * k;
  painter.setPen(Qt::NoPen);
  painter.setBrush(kInkColor);
  painter.drawPolygon(
      QPolygonF({QPointF(x, tip), QPointF(x + half, bottom),
                 QPointF(x, bottom - 0.3 * kArrowHeight * k), QPointF(x - half, bottom)}));
  painter.setPen(kInkColor);
  const QString n = QStringLiteral("N");
  painter.drawText(
      QPointF(x - edges.metrics.horizontalAdvance(n) / 2, tip - edges.metrics.descent()), n);
}

// Eastings along the top edge, each centred under its tick; one that would leave the
// plan or run into the corner of the northings is left out (its tick stays).
void DrawEastings(QPainter& painter, const Edges& edges, double step) {
  const PlanView& v = edges.view;
  const double k = v.k, pad = kHalo * k;
  const int decimals = Decimals(step);
  painter.setPen(QPen(kInkColor, k));
  for (double e : Multiples(edges.eLo, edges.eHi, step)) {
    const double x = edges.X(e);
    painter.drawLine(QPointF(x, v.target.top()), QPointF(x, v.target.top() + kTick * k));
    const QString text = Number(e, decimals);
    const double w = edges.metrics.horizontalAdvance(text);
    const QRectF box(x - w / 2, v.target.top() + (kTick + kTickGap) * k, w, edges.metrics.height());
    if (box.left() < v.target.left() + edges.strip || box.right() > v.target.right() - pad)
      continue;
    painter.fillRect(box.adjusted(-pad, -pad, pad, pad), Qt::white);
    painter.drawText(QPointF(box.left(), box.top() + edges.metrics.ascent()), text);
  }
}

// Northings along the left edge, reading upwards; one that would run into the row of
// eastings or the scale bar's row is left out.
void DrawNorthings(QPainter& painter, const Edges& edges, double step) {
  const PlanView& v = edges.view;
  const double k = v.k, pad = kHalo * k;
  const int decimals = Decimals(step);
  painter.setPen(QPen(kInkColor, k));
  for (double n : Multiples(edges.nLo, edges.nHi, step)) {
    const double y = edges.Y(n);
    painter.drawLine(QPointF(v.target.left(), y), QPointF(v.target.left() + kTick * k, y));
    const QString text = Number(n, decimals);
    const double w = edges.metrics.horizontalAdvance(text);
    const QRectF box(v.target.left() + (kTick + kTickGap) * k, y - w / 2, edges.metrics.height(),
                     w);
    if (box.top() < v.target.top() + edges.strip || box.bottom() > v.target.bottom() - edges.strip)
      continue;
    painter.fillRect(box.adjusted(-pad, -pad, pad, pad), Qt::white);
    painter.save();
    painter.translate(box.left() + edges.metrics.ascent(), y);
    painter.rotate(-90);
    painter.drawText(QPointF(-w / 2, 0), text);
    painter.restore();
  }
}

}  // namespace

void DrawPlanDecorations(QPainter& painter, const PlanView& view, survey::LinearUnit unit) {
  if (!(view.scale > 0) || !std::isfinite(view.scale) || view.target.isEmpty()) return;
  painter.save();
  QFont font = painter.font();
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(kFontPx * view.k))));
  painter.setFont(font);
  const QFontMetricsF metrics(font, painter.device());
  const QRectF& t = view.target;
  const auto world = [&](double x, double y) {
    return QPointF(view.center.x() + (x - t.center().x()) / view.scale,
                   view.center.y() - (y - t.center().y()) / view.scale);
  };
  const QPointF topLeft = world(t.left(), t.top()), bottomRight = world(t.right(), t.bottom());
  const Edges edges{view,
                    metrics,
                    topLeft.x(),
                    bottomRight.x(),
                    bottomRight.y(),
                    topLeft.y(),
                    (kTick + kTickGap) * view.k + metrics.height()};
  painter.setRenderHint(QPainter::Antialiasing, false);
  const double step = GridStep(edges);
  DrawEastings(painter, edges, step);
  DrawNorthings(painter, edges, step);
  painter.setRenderHint(QPainter::Antialiasing, true);
  DrawScaleBar(painter, edges, unit);
  DrawNorthArrow(painter, edges);
  painter.restore();
}

}  // namespace tevra::points
