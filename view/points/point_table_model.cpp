/*
 * A Qt table model over one shared points reading: each row maps to a point through order_, and
 * rowOf_ holds the reverse map. SetReading and sort both rebuild these maps through Reorder, which
 * keeps the chosen sort column and direction, so a new reading comes in already sorted. data()
 * finds a row's point through PointAt and takes every cell's text straight from the reading, so
 * nothing is copied per row. sort() also moves Qt's persistent indexes (the selection and the
 * current cell) to the rows that now show the same points.
 */
#include "view/points/point_table_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <numeric>

#include <QApplication>
#include <QStringList>
#include <QStyle>

#include "platform/mbcs/pane_codec.h"
#include "survey/number.h"
#include "view/points/warning_words.h"

namespace tevra::points {
namespace {

// Four decimals through survey::FormatFixed, so every E, N and H cell has the same number of
// places.
QString Coordinate(double value) { return QString::fromStdString(survey::FormatFixed(value, 4)); }

// A point without a height sorts below every height.
double SortHeight(const survey::Point& p) { return p.h ? *p.h : -1e300; }

// Degrees to 9 decimals, about 0.1 mm; empty where the point has no position.
QString Degrees(const std::vector<double>& values, int point) {
  // An empty vector means the reading holds no degrees at all; a NaN entry means only this point
  // has none. Both give an empty cell.
  if (values.empty() || std::isnan(values[point])) return {};
  return QString::fromStdString(survey::FormatFixed(values[point], 9));
}
// A point without a position sorts below every position.
double SortDegrees(const std::vector<double>& values, int point) {
  return values.empty() || std::isnan(values[point]) ? -1e300 : values[point];
}

}  // namespace

PointTableModel::PointTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset brackets both the new reading and the rebuilt order, so views never ask for rows of a
// half-built order. sortColumn_ is kept, so a fresh reading shows in the user's sort.
void PointTableModel::SetReading(std::shared_ptr<const PointsReading> reading) {
  beginResetModel();
  reading_ = std::move(reading);
  Reorder();
  endResetModel();
}

// Any row outside the order gives -1, and data() then returns nothing for it.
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

// WarningsOfLine gives indexes into reading_->warnings for the line of this point's record. Every
// warning on that line is listed, so points from one line share the same text.
QString PointTableModel::WarningText(int point) const {
  QStringList words;
  for (int warning : WarningsOfLine(*reading_, reading_->points[point].line))
    words << WarningWords(reading_->warnings[warning]);
  return words.join(QLatin1Char('\n'));
}

// PointAt filters out bad rows first, so every later step may index reading_->points.
QVariant PointTableModel::data(const QModelIndex& index, int role) const {
  const int point = PointAt(index.row());
  if (point < 0) return {};
  const survey::Point& p = reading_->points[point];
  if (role == Qt::TextAlignmentRole) {
    // The column enum puts E and everything after it to the right, so those columns align right
    // and the warning, name, code and kind columns align left.
    const bool number = index.column() >= kE;
    return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
  }
  // The whole row tells why it is marked.
  if (role == Qt::ToolTipRole) {
    const QString words = WarningText(point);
    return words.isEmpty() ? QVariant() : QVariant(words);
  }
  // The warning column gives only an icon and, for screen readers, the warning words; it has no
  // display text, so its sort key comes from WarningKey and not from a cell.
  if (index.column() == kWarning) {
    if (WarningsOfLine(*reading_, p.line).empty()) return {};
    if (role == Qt::DecorationRole)
      return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    if (role == Qt::AccessibleTextRole) return WarningText(point);
    return {};
  }
  // Accessible text is the same as the display text, so a screen reader reads the cell as it is
  // shown.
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
    case kLat:
      return Degrees(reading_->lat, point);
    case kLon:
      return Degrees(reading_->lon, point);
    case kLine:
      return QString::number(p.line);
  }
  return {};
}

QVariant PointTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Row headers count rows from 1 in the current order. They are not point numbers, so after a
  // sort they still run 1, 2, 3.
  if (orientation == Qt::Vertical) return section + 1;
  // Entries follow the Column enum, one each, kColumnCount in all.
  static const char* const kHeaders[kColumnCount] = {"警告", "点名", "编码", "类型", "E",
                                                     "N",    "H",    "纬度", "经度", "行"};
  return section >= 0 && section < kColumnCount ? QString::fromUtf8(kHeaders[section]) : QVariant();
}

// Each persistent index's point is noted before Reorder and then found again through RowOf. The
// selection therefore stays on the same point, not on the same row number. layoutAboutToBeChanged
// has to come before any change, because views save their state on it.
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

// Sorts by a key taken once from each point, the keys beside their point numbers: the
// comparisons then read neighbouring memory, not a point each (a million points are 100
// MB). Equal keys keep their input order.
template <typename Key>
static void SortBy(std::vector<int>& order, std::size_t count,
                   Key (*key)(const PointsReading&, int), const PointsReading& reading,
                   Qt::SortOrder direction) {
  // Each pair holds the key and the point's input number. The pairs are sorted, not indexes into
  // the points.
  std::vector<std::pair<Key, int>> keyed(count);
  for (std::size_t i = 0; i < count; ++i)
    keyed[i] = {key(reading, static_cast<int>(i)), static_cast<int>(i)};
  if (direction == Qt::AscendingOrder) {
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  } else {
    // Descending compares b before a rather than reversing the result, so points with equal keys
    // keep their input order here too.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return b.first < a.first; });
  }
  // Every entry of order is written, so order must already hold count entries (Reorder resizes it
  // first).
  for (std::size_t row = 0; row < count; ++row) order[row] = keyed[row].second;
}

namespace {

// Marked or not: the marked rows together, in input order.
double WarningKey(const PointsReading& r, int i) {
  // Ascending puts points without warnings (0) before marked ones (1).
  return WarningsOfLine(r, r.points[i].line).empty() ? 0 : 1;
}
// Names and codes compare as their bytes: code page 936 orders the common characters by
// their reading, and a name never changes by being decoded. The first eight bytes,
// most significant first, settle nearly every comparison without reading the text.
struct BytesKey {
  std::uint64_t head = 0;
  std::string_view bytes;
  bool operator<(const BytesKey& other) const {
    if (head != other.head) return head < other.head;
    return bytes < other.bytes;
  }
};
// Up to eight bytes go into head, first byte highest, and shorter names are padded with zeros. For
// example, "AB" gives 0x4142000000000000, which sorts before "ABC". When the heads are equal, the
// whole bytes decide. The view points into the reading's name, which outlives the sort.
BytesKey MakeBytesKey(std::string_view bytes) {
  BytesKey key{0, bytes};
  for (std::size_t i = 0; i < 8; ++i)
    key.head = key.head << 8 | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
  return key;
}
BytesKey NameKey(const PointsReading& r, int i) { return MakeBytesKey(r.points[i].name); }
BytesKey CodeKey(const PointsReading& r, int i) { return MakeBytesKey(r.points[i].code); }
// Kind, height, degrees and line are all widened to double, so one SortBy instance serves them.
double KindKey(const PointsReading& r, int i) { return static_cast<double>(r.points[i].kind); }
double EKey(const PointsReading& r, int i) { return r.points[i].e; }
double NKey(const PointsReading& r, int i) { return r.points[i].n; }
double HKey(const PointsReading& r, int i) { return SortHeight(r.points[i]); }
double LatKey(const PointsReading& r, int i) { return SortDegrees(r.lat, i); }
double LonKey(const PointsReading& r, int i) { return SortDegrees(r.lon, i); }
double LineKey(const PointsReading& r, int i) { return static_cast<double>(r.points[i].line); }

}  // namespace

// Starts from input order (0, 1, 2, …). A sortColumn_ of -1 or any out-of-range value leaves it
// that way, and so does an empty reading.
void PointTableModel::Reorder() {
  const std::size_t count = reading_ ? reading_->points.size() : 0;
  order_.resize(count);
  std::iota(order_.begin(), order_.end(), 0);
  if (sortColumn_ >= 0 && sortColumn_ < kColumnCount && count > 0) {
    const PointsReading& r = *reading_;
    switch (sortColumn_) {
      case kWarning:
        SortBy(order_, count, WarningKey, r, sortOrder_);
        break;
      case kName:
        SortBy(order_, count, NameKey, r, sortOrder_);
        break;
      case kCode:
        SortBy(order_, count, CodeKey, r, sortOrder_);
        break;
      case kKind:
        SortBy(order_, count, KindKey, r, sortOrder_);
        break;
      case kE:
        SortBy(order_, count, EKey, r, sortOrder_);
        break;
      case kN:
        SortBy(order_, count, NKey, r, sortOrder_);
        break;
      case kH:
        SortBy(order_, count, HKey, r, sortOrder_);
        break;
      case kLat:
        SortBy(order_, count, LatKey, r, sortOrder_);
        break;
      case kLon:
        SortBy(order_, count, LonKey, r, sortOrder_);
        break;
      default:
        // kLine falls to the default, so every column in range has a key.
        SortBy(order_, count, LineKey, r, sortOrder_);
        break;
    }
  }
  // rowOf_ is the inverse of order_. For example, order_ {2,0,1} gives rowOf_ {1,2,0}.
  rowOf_.assign(count, -1);
  for (std::size_t row = 0; row < count; ++row) rowOf_[order_[row]] = static_cast<int>(row);
}

}  // namespace tevra::points
