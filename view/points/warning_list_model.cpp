/*
 * Shows the warnings of the latest reading as rows in input order. It holds the reading through a
 * shared pointer and words each row only when a view asks for it.
 */
#include "view/points/warning_list_model.h"

#include "view/points/warning_words.h"

namespace tevra::points {

void WarningListModel::SetReading(std::shared_ptr<const PointsReading> reading) {
  // The reset around the swap makes attached views drop every row, since the count may change to
  // any size.
  beginResetModel();
  reading_ = std::move(reading);
  endResetModel();
}

long WarningListModel::LineAt(int row) const {
  return row >= 0 && row < rowCount() ? reading_->warnings[row].line : 0;
}

int WarningListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !reading_ ? 0 : static_cast<int>(reading_->warnings.size());
}

QVariant WarningListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const survey::Warning& warning = reading_->warnings[index.row()];
  // A line of 0 or less means the warning is about the whole text.
  const QString where = warning.line > 0 ? QStringLiteral("第 %1 行：").arg(warning.line)
                                         : QStringLiteral("全文：");
  return where + WarningWords(warning);
}

}  // namespace tevra::points
