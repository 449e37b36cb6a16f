#pragma once
// A grid over the points' extent, so that drawing a small part of the plan looks only at
// the points in that part.
#include <vector>

#include <QRectF>

#include "survey/point.h"

namespace tevra::points {

class PlanIndex {
 public:
  void Build(const std::vector<survey::Point>& points);
  // The extent in E (x) and N (y); empty without points.
  const QRectF& Extent() const { return extent_; }
  // Calls visit(point index) for every point in the cells that meet area (E, N), in
  // input order within a cell.
  template <typename Visit>
  void ForEachIn(const QRectF& area, Visit&& visit) const;

 private:
  int Column(double e) const;
  int Row(double n) const;

  QRectF extent_;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<int> cellStart_;  // cells + 1 entries into pointsByCell_
  std::vector<int> pointsByCell_;
};

template <typename Visit>
void PlanIndex::ForEachIn(const QRectF& area, Visit&& visit) const {
  if (columns_ == 0 || !area.intersects(extent_.adjusted(-1e-9, -1e-9, 1e-9, 1e-9))) return;
  const int c0 = Column(area.left()), c1 = Column(area.right());
  const int r0 = Row(area.top()), r1 = Row(area.bottom());
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const int cell = r * columns_ + c;
      for (int i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) visit(pointsByCell_[i]);
    }
}

}  // namespace tevra::points
