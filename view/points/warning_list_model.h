#pragma once
// The warnings of the latest reading, one a row with its line, worded when shown.
#include <memory>

#include <QAbstractListModel>

#include "view/points/points_reading.h"

namespace tevra::points {

class WarningListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;

  void SetReading(std::shared_ptr<const PointsReading> reading);
  // The line a row's warning is about; 0 for the whole text.
  long LineAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::shared_ptr<const PointsReading> reading_;
};

}  // namespace tevra::points
