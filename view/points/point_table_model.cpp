#include "view/points/point_table_model.h"

#include <algorithm>
#include <numeric>

#include <QApplication>
#include <QStringList>
#include <QStyle>

#include "platform/mbcs/pane_codec.h"
#include "survey/number.h"
#include "view/points/warning_words.h"

namespace tevra::points {
namespace {

QString Coordinate(double value) { return QString::fromStdString(survey::FormatFixed(value, 4)); }

// A point without a height sorts below every height.
double SortHeight(const survey::Point& p) { return p.h ? *p.h : -1e300; }

}  // namespace

PointTableModel::PointTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void PointTableModel::SetReading(std::shared_ptr<const PointsReading> reading) {
  beginResetModel();
  reading_ = std::move(reading);
  Reorder();
  endResetModel();
}

int PointTableModel::PointAt(int row) const {
  return row >= 0 && row < static_cast<int>(order_.size()) ? order_[row] : -1;
}

int PointTableModel::RowOf(int point) const {
  return point >= 0 && point < static_cast<int>(rowOf_.size()) ? rowOf_[point] : -1;
}

int PointTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int PointTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString PointTableModel::WarningText(int point) const {
  QStringList words;
  for (int warning : WarningsOfLine(*reading_, reading_->points[point].line))
    words << WarningWords(reading_->warnings[warning]);
  return words.join(QLatin1Char('\n'));
}

QVariant PointTableModel::data(const QModelIndex& index, int role) const {
  const int point = PointAt(index.row());
  if (point < 0) return {};
  const survey::Point& p = reading_->points[point];
  if (role == Qt::TextAlignmentRole) {
    const bool number = index.column() >= kE;
    return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
  }
  // The whole row tells why it is marked.
  if (role == Qt::ToolTipRole) {
    const QString words = WarningText(point);
    return words.isEmpty() ? QVariant() : QVariant(words);
  }
  if (index.column() == kWarning) {
    if (WarningsOfLine(*reading_, p.line).empty()) return {};
    if (role == Qt::DecorationRole)
      return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    if (role == Qt::AccessibleTextRole) return WarningText(point);
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  switch (index.column()) {
    case kName:
      return mbcs::BytesToPane(p.name);
    case kCode:
      return mbcs::BytesToPane(p.code);
    case kKind:
      return QString::fromLatin1(survey::KindCode(p.kind));
    case kE:
      return Coordinate(p.e);
    case kN:
      return Coordinate(p.n);
    case kH:
      return p.h ? Coordinate(*p.h) : QString();
    case kLine:
      return QString::number(p.line);
  }
  return {};
}

QVariant PointTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  static const char* const kHeaders[kColumnCount] = {"警告", "点名", "编码", "类型",
                                                     "E",    "N",    "H",    "行"};
  return section >= 0 && section < kColumnCount ? QString::fromUtf8(kHeaders[section]) : QVariant();
}

void PointTableModel::sort(int column, Qt::SortOrder order) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<int> pointsBefore;
  for (const QModelIndex& index : before) pointsBefore.push_back(PointAt(index.row()));
  sortColumn_ = column;
  sortOrder_ = order;
  Reorder();
  QModelIndexList after;
  for (int i = 0; i < before.size(); ++i)
    after.append(index(RowOf(pointsBefore[i]), before[i].column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PointTableModel::Reorder() {
  const std::size_t count = reading_ ? reading_->points.size() : 0;
  order_.resize(count);
  std::iota(order_.begin(), order_.end(), 0);
  if (sortColumn_ >= 0 && sortColumn_ < kColumnCount && count > 0) {
    const auto& pts = reading_->points;
    // Names and codes compare as their bytes: code page 936 orders the common
    // characters by their reading, and a name never changes by being decoded.
    auto less = [&](int a, int b) {
      const survey::Point& x = pts[a];
      const survey::Point& y = pts[b];
      switch (sortColumn_) {
        case kWarning:  // marked or not: the marked rows together, in input order
          return WarningsOfLine(*reading_, x.line).empty() &&
                 !WarningsOfLine(*reading_, y.line).empty();
        case kName:
          return x.name < y.name;
        case kCode:
          return x.code < y.code;
        case kKind:
          return x.kind < y.kind;
        case kE:
          return x.e < y.e;
        case kN:
          return x.n < y.n;
        case kH:
          return SortHeight(x) < SortHeight(y);
        default:
          return x.line < y.line;
      }
    };
    if (sortOrder_ == Qt::AscendingOrder) {
      std::stable_sort(order_.begin(), order_.end(), less);
    } else {
      std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return less(b, a); });
    }
  }
  rowOf_.assign(count, -1);
  for (std::size_t row = 0; row < count; ++row) rowOf_[order_[row]] = static_cast<int>(row);
}

}  // namespace tevra::points
