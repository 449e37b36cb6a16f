#pragma once
// The point table's model: one row per point of the latest reading, columns warning,
// name, code, kind, E, N, H, latitude, longitude (WGS 84, empty without a coordinate
// system) and line. A row whose point has warnings (those about the
// line of its record) shows a warning sign with their words as its tip, and sorting by
// that column brings those rows together. Sorting reorders a list of row numbers, never
// the points, so the points stay in input order for whoever takes them from the panel.
#include <memory>
#include <vector>

#include <QAbstractTableModel>

#include "view/points/points_reading.h"

namespace tevra::points {

class PointTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kWarning, kName, kCode, kKind, kE, kN, kH, kLat, kLon, kLine, kColumnCount };

  explicit PointTableModel(QObject* parent = nullptr);

  void SetReading(std::shared_ptr<const PointsReading> reading);
  // The point a row shows, and the row that shows a point (-1: none).
  int PointAt(int row) const;
  int RowOf(int point) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  void Reorder();
  // The words of the point's warnings, one a line; empty when it has none.
  QString WarningText(int point) const;

  std::shared_ptr<const PointsReading> reading_;
  std::vector<int> order_;  // row -> point
  std::vector<int> rowOf_;  // point -> row
  int sortColumn_ = -1;     // -1: input order
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace tevra::points
