/*
 * Builds a bucket grid over the points so that each cell's point indices lie side by side in input
 * order. Build takes the extent, picks a square side, counts the points per cell, turns the counts
 * into start offsets with a prefix sum, then scatters the indices into pointsByCell_. Column and
 * Row map a coordinate to a clamped cell, for Build and ForEachIn alike.
 */
#include "view/points/plan_index.h"

#include <algorithm>
#include <cmath>

namespace tevra::points {
namespace {
// About this many points to a cell on average.
constexpr double kPointsPerCell = 8;
constexpr int kMaxSide = 1024;
}  // namespace

void PlanIndex::Build(const std::vector<survey::Point>& points) {
  extent_ = {};
  columns_ = rows_ = 0;
  cellStart_.clear();
  pointsByCell_.clear();
  if (points.empty()) return;
  double minE = points[0].e, maxE = minE, minN = points[0].n, maxN = minN;
  for (const survey::Point& p : points) {
    minE = std::min(minE, p.e);
    maxE = std::max(maxE, p.e);
    minN = std::min(minN, p.n);
    maxN = std::max(maxN, p.n);
  }
  extent_ = QRectF(QPointF(minE, minN), QPointF(maxE, maxN));
  // For example, 800 points give sqrt(100) = 10, a 10 by 10 grid; 3 points give 0, clamped to 1.
  const int side =
      std::clamp(static_cast<int>(std::sqrt(static_cast<double>(points.size()) / kPointsPerCell)),
                 1, kMaxSide);
  columns_ = rows_ = side;
  const int cells = columns_ * rows_;
  std::vector<int> cellOf(points.size());
  cellStart_.assign(cells + 1, 0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    cellOf[i] = Row(points[i].n) * columns_ + Column(points[i].e);
    // Counted one slot ahead, so the prefix sum below leaves each cell's start at its own index.
    ++cellStart_[cellOf[i] + 1];
  }
  for (int c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  pointsByCell_.resize(points.size());
  // Write cursors start at each cell's start and move forward, so input order holds within a cell.
  std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t i = 0; i < points.size(); ++i)
    pointsByCell_[fill[cellOf[i]]++] = static_cast<int>(i);
}

int PlanIndex::Column(double e) const {
  // All points share one E: the width is zero, so every point goes to column 0 rather than
  // dividing by zero.
  if (extent_.width() <= 0) return 0;
  const double at = (e - extent_.left()) / extent_.width() * columns_;
  if (!std::isfinite(at)) return 0;
  // The largest E gives at == columns_, which the clamp puts in the last column.
  return std::clamp(static_cast<int>(std::floor(at)), 0, columns_ - 1);
}

int PlanIndex::Row(double n) const {
  if (extent_.height() <= 0) return 0;
  const double at = (n - extent_.top()) / extent_.height() * rows_;
  if (!std::isfinite(at)) return 0;
  return std::clamp(static_cast<int>(std::floor(at)), 0, rows_ - 1);
}

}  // namespace tevra::points
