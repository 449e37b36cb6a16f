/*
 * A dock panel that reads survey points either from the editor's text or from a chosen file, each
 * time on a worker thread, and shows them in a table, a plan and a warning list that it keeps in
 * step. Edits raise version_; two single-shot timers space out the reads; ReadDone shows a result
 * only if no edit since its start has rewritten earlier text. File reads carry a serial number and
 * a shared stop flag, so a read that was dropped or replaced is ignored when it ends. While file_
 * is set, the editor's text is not read until ShowEditorText. Choose moves the selection across
 * table, plan and editor, and choosing_ keeps their signals from coming back. The format, the
 * origin and the coordinate system are stored under kStoreKey, and each change starts a new read.
 */
#include "view/points/points_panel.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

#include <cstring>

#include "platform/files/whole_file.h"
#include "platform/mbcs/file_name.h"
#include "platform/registry/string_value.h"
#include "survey/format.h"
#include "survey/origin.h"
#include "view/points/crs_dialog.h"
#include "view/points/plan_widget.h"
#include "view/points/point_table_model.h"
#include "view/points/warning_list_model.h"
#include "view/points/warning_words.h"
#include "view/tevra_view.h"

namespace tevra {
namespace {

// Typing pauses this long before the text is read again.
constexpr int kQuietMs = 150;
// While the text keeps changing (a download), it is read at least this often.
constexpr int kLongestMs = 300;

// Points() returns this by reference when nothing is shown, so it has to live as long as the
// program.
const std::vector<survey::Point> kNoPoints;

// How often a file's read shows how far it is.
constexpr int kProgressMs = 200;

const QString kOriginHint = QStringLiteral("没有坐标的测站置于此点：E,N,H；写作 E,N 时其高程未知");

// Decimal megabytes with one place, for example 1,500,000 bytes gives "1.5".
QString Megabytes(std::int64_t bytes) {
  return QString::number(static_cast<double>(bytes) / 1e6, 'f', 1);
}

// Why a file was not shown, for a message box.
QString FileFailure(const QString& shownName, const points::PointsFileReading& read,
                    bool autoFormat) {
  // The checks run from the hardest failure to the mildest: memory, then system errors, then an
  // empty file, then no format recognized, and last a recognized format that gave no points.
  QString why;
  if (read.outOfMemory) {
    why = QStringLiteral("内存不足，无法读完。");
  } else if (read.error == files::kNotRegularFile) {
    why = QStringLiteral("它不是普通文件。");
  } else if (read.error != 0) {
    why = QStringLiteral("无法读取：%1。").arg(QString::fromLocal8Bit(std::strerror(read.error)));
  } else if (read.reading.empty) {
    why = QStringLiteral("文件是空的。");
  } else if (read.reading.format.empty()) {
    why = autoFormat ? QStringLiteral("无法识别它的数据格式。")
                     : QStringLiteral("所选格式无法读取它。");
  } else {
    why = QStringLiteral("按 %1 格式没有读到坐标点。")
              .arg(QString::fromStdString(read.reading.format));
  }
  return QStringLiteral("坐标文件 %1 没有打开：%2\n坐标点面板保持原样。").arg(shownName, why);
}

}  // namespace

// One read of a file in progress. The worker keeps the flags alive on its own, so that
// the panel can drop the read at once and the worker find out at its next step.
struct CPointsPanel::FileRead {
  QString path;
  bool opening = false;  // a file newly chosen, not the shown file read again
  // The serial matches a finished worker result to this read; any older result carries a smaller
  // serial.
  std::uint64_t serial = 0;
  // The file's size from stat when the read starts; it stays 0 if stat fails. The progress text
  // compares the bytes read against it.
  std::int64_t size = 0;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<std::int64_t>> bytes = std::make_shared<std::atomic<std::int64_t>>(0);
};

// LoadStore comes before BuildWidgets because the format box, the origin field and ShowCrs show
// the stored values.
CPointsPanel::CPointsPanel(CTEVRAView* view, QWidget* parent)
    : QDockWidget(QStringLiteral("坐标点"), parent), view_(view) {
  setObjectName(QStringLiteral("PointsPanel"));
  setAccessibleName(QStringLiteral("坐标点"));
  LoadStore();
  BuildWidgets();

  // quiet_ restarts on every change, but longest_ starts only when idle. If changes come every 100
  // ms, quiet_ never fires, yet longest_ still starts a read 300 ms after the first change.
  quiet_ = new QTimer(this);
  quiet_->setSingleShot(true);
  quiet_->setInterval(kQuietMs);
  longest_ = new QTimer(this);
  longest_->setSingleShot(true);
  longest_->setInterval(kLongestMs);
  connect(quiet_, &QTimer::timeout, this, &CPointsPanel::StartRead);
  connect(longest_, &QTimer::timeout, this, &CPointsPanel::StartRead);

  // contentsChange gives the position, the characters removed and the characters added, which
  // OnContentsChange needs to tell an append from a rewrite.
  connect(view_->document(), &QTextDocument::contentsChange, this, &CPointsPanel::OnContentsChange);
  connect(view_, &QPlainTextEdit::cursorPositionChanged, this, &CPointsPanel::OnCaretMoved);
}

CPointsPanel::~CPointsPanel() {
  // The worker holds its own shared copy of the flag, so setting it here still reaches the worker
  // after the panel is gone.
  if (fileRead_) fileRead_->stop->store(true);
}

void CPointsPanel::BuildWidgets() {
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* fit = new QPushButton(QStringLiteral("全图"), body);
  layout->addLayout(BuildSettingsRow(body, fit));
  layout->addLayout(BuildCrsRow(body));

  summary_ = new QLabel(body);
  summary_->setAccessibleName(QStringLiteral("读取结果"));
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  stopButton_ = new QPushButton(QStringLiteral("停止"), body);
  stopButton_->setAccessibleName(QStringLiteral("停止读取"));
  stopButton_->hide();
  // A transformation in use is always in sight, with the way to end it.
  siteLabel_ = new QLabel(body);
  siteLabel_->setAccessibleName(QStringLiteral("坐标转换"));
  siteLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  siteLabel_->hide();
  endSite_ = new QPushButton(QStringLiteral("结束转换"), body);
  endSite_->setAccessibleName(QStringLiteral("结束坐标转换"));
  endSite_->hide();
  auto* heading = new QHBoxLayout;
  heading->addWidget(summary_, 1);
  heading->addWidget(stopButton_);
  heading->addWidget(siteLabel_);
  heading->addWidget(endSite_);
  layout->addLayout(heading);
  // Ending the transformation passes no site and no name; SetSite then reads again without it.
  connect(endSite_, &QPushButton::clicked, this, [this] { SetSite(std::nullopt, {}); });
  // Not single-shot: it repeats while a file read runs, between StartFileRead and EndFileRead.
  progress_ = new QTimer(this);
  progress_->setInterval(kProgressMs);

  auto* split = new QSplitter(Qt::Vertical, body);
  BuildTable(split);
  plan_ = new points::PlanWidget(split);
  plan_->setAccessibleName(QStringLiteral("平面图"));
  warningModel_ = new points::WarningListModel(this);
  warnings_ = new QListView(split);
  warnings_->setAccessibleName(QStringLiteral("警告"));
  warnings_->setModel(warningModel_);
  warnings_->setUniformItemSizes(true);
  warnings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The table, plan and warning list share the height 3 : 4 : 1.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 4);
  split->setStretchFactor(2, 1);
  layout->addWidget(split, 1);
  setWidget(body);
  ConnectParts(fit);
  ShowCrs();
}

QHBoxLayout* CPointsPanel::BuildSettingsRow(QWidget* body, QPushButton* fit) {
  formatBox_ = new QComboBox(body);
  formatBox_->setAccessibleName(QStringLiteral("格式"));
  // Each item's data is the format name (kAutoFormat for the first), so a stored format_ can be
  // found with findData.
  formatBox_->addItem(QStringLiteral("自动"), QString::fromLatin1(points::kAutoFormat));
  for (const survey::Format& format : survey::Formats()) {
    if (!format.read) continue;
    // Chinese, as the window speaks; the tip adds the name tevra-survey knows it by.
    const QString name = QString::fromLatin1(format.name);
    formatBox_->addItem(QString::fromUtf8(format.label.data(), qsizetype(format.label.size())),
                        name);
    formatBox_->setItemData(formatBox_->count() - 1,
                            name + QStringLiteral("：") + QString::fromLatin1(format.description),
                            Qt::ToolTipRole);
  }
  // If the stored name is not offered, the box falls back to the automatic format, and format_ is
  // reset to match so that reads use what the box shows.
  const int chosen = formatBox_->findData(QString::fromStdString(format_));
  formatBox_->setCurrentIndex(chosen < 0 ? 0 : chosen);
  if (chosen < 0) format_ = points::kAutoFormat;
  originEdit_ = new QLineEdit(QString::fromStdString(survey::FormatOrigin(options_.origin)), body);
  originEdit_->setAccessibleName(QStringLiteral("原点"));
  originEdit_->setToolTip(kOriginHint);
  raysBox_ = new QCheckBox(QStringLiteral("测站连线"), body);
  // Checked, to match the plan's default of drawing rays.
  raysBox_->setChecked(true);
  auto* settings = new QHBoxLayout;
  settings->addWidget(new QLabel(QStringLiteral("格式"), body));
  settings->addWidget(formatBox_);
  settings->addWidget(new QLabel(QStringLiteral("原点"), body));
  settings->addWidget(originEdit_, 1);
  settings->addWidget(raysBox_);
  settings->addWidget(fit);
  return settings;
}

// The coordinate system in use, the button that chooses another, and the switch for the
// latitude and longitude columns (of use only with a coordinate system).
QHBoxLayout* CPointsPanel::BuildCrsRow(QWidget* body) {
  auto* caption = new QLabel(QStringLiteral("坐标系"), body);
  crsName_ = new QLabel(body);
  crsName_->setAccessibleName(QStringLiteral("坐标系"));
  crsName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long name is cut at the panel's edge (the tip holds it whole) rather than widening
  // the panel, and with it the plan, whenever the system changes.
  crsName_->setMinimumWidth(1);
  caption->setBuddy(crsName_);
  crsButton_ = new QPushButton(QStringLiteral("选择..."), body);
  crsButton_->setAccessibleName(QStringLiteral("选择坐标系"));
  lonLatBox_ = new QCheckBox(QStringLiteral("经纬度"), body);
  lonLatBox_->setAccessibleName(QStringLiteral("显示经纬度"));
  lonLatBox_->setToolTip(QStringLiteral("在点表中显示 WGS 84 纬度和经度（需要坐标系）"));
  connect(crsButton_, &QPushButton::clicked, this, &CPointsPanel::ChooseCrs);
  // The switch shows or hides the latitude and longitude columns; unchecking it in ShowCrs hides
  // them as well.
  connect(lonLatBox_, &QCheckBox::toggled, this, [this](bool on) {
    table_->setColumnHidden(points::PointTableModel::kLat, !on);
    table_->setColumnHidden(points::PointTableModel::kLon, !on);
  });
  auto* row = new QHBoxLayout;
  row->addWidget(caption);
  row->addWidget(crsName_, 1);
  row->addWidget(crsButton_);
  row->addWidget(lonLatBox_);
  return row;
}

void CPointsPanel::BuildTable(QWidget* parent) {
  model_ = new points::PointTableModel(this);
  table_ = new QTableView(parent);
  table_->setAccessibleName(QStringLiteral("点表"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  // Rows of one height, so that a hundred thousand of them cost nothing to lay out.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Font height plus 4 pixels for every row.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  // setSortingEnabled sorts at once by the indicator's section. With -1 the model gets sortColumn_
  // -1, so the points start in input order.
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->setSortingEnabled(true);
  // Widths from the font, not from the contents: measuring 100,000 rows would stall.
  const int digit = table_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  // Widths counted in digit widths in column order, plus 8 pixels each. For example, E gets 13
  // digits.
  const int widths[points::PointTableModel::kColumnCount] = {3, 10, 6, 4, 13, 13, 10, 14, 14, 6};
  for (int column = 0; column < points::PointTableModel::kColumnCount; ++column)
    table_->setColumnWidth(column, digit * widths[column] + 8);
  // Latitude and longitude only when asked for (the 经纬度 switch).
  table_->setColumnHidden(points::PointTableModel::kLat, true);
  table_->setColumnHidden(points::PointTableModel::kLon, true);
}

void CPointsPanel::ConnectParts(QPushButton* fit) {
  connect(formatBox_, &QComboBox::currentIndexChanged, this, &CPointsPanel::OnFormatChosen);
  connect(originEdit_, &QLineEdit::editingFinished, this, &CPointsPanel::OnOriginEdited);
  connect(raysBox_, &QCheckBox::toggled, plan_, &points::PlanWidget::SetRays);
  connect(fit, &QPushButton::clicked, plan_, &points::PlanWidget::FitAll);
  connect(stopButton_, &QPushButton::clicked, this, &CPointsPanel::StopFileRead);
  connect(progress_, &QTimer::timeout, this, &CPointsPanel::ShowFileProgress);
  // Selections the panel makes itself raise currentRowChanged with choosing_ set, and those are
  // ignored.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!choosing_ && current.isValid())
              Choose(model_->PointAt(current.row()), From::Table);
          });
  connect(plan_, &points::PlanWidget::pointChosen, this,
          [this](int point) { Choose(point, From::Plan); });
  connect(plan_, &points::PlanWidget::pointerMoved, this, &CPointsPanel::pointerMoved);
  connect(plan_, &points::PlanWidget::pointerLeft, this, &CPointsPanel::pointerLeft);
  // A warning's line in the editor, and the point made on it where there is one.
  connect(warnings_, &QListView::activated, this, [this](const QModelIndex& index) {
    // A line of 0 means the warning belongs to no line.
    const long line = warningModel_->LineAt(index.row());
    if (line == 0) return;
    if (file_.isEmpty()) SelectLineInEditor(line);
    const int point = points::PointOfLine(*shown_, line);
    // PointOfLine can return a point from another line, so a point is chosen only if it was made
    // on this line itself.
    if (point >= 0 && shown_->points[point].line == line) Choose(point, From::Program);
  });
}

// A missing or unparsable stored value leaves the default in place.
void CPointsPanel::LoadStore() {
  if (auto format = win::ReadStringValue(kStoreKey, "Format")) format_ = *format;
  if (auto origin = win::ReadStringValue(kStoreKey, "Origin"))
    if (auto xyz = survey::ParseOrigin(*origin)) options_.origin = *xyz;
  // A stored text that PROJ no longer takes (edited by hand, or a PROJ without that code)
  // leaves a local grid; the store keeps the text until another choice replaces it.
  if (auto crs = win::ReadStringValue(kStoreKey, "CRS"); crs && !crs->empty())
    placement_.crs = geo::Crs::Create(*crs, nullptr);
}

// The new value is always kept, but the store is written and a new read started only when the
// system's text differs. Choosing the same system again costs nothing.
void CPointsPanel::SetCrs(std::optional<geo::Crs> crs) {
  const std::string before = placement_.crs ? placement_.crs->Text() : std::string();
  const std::string after = crs ? crs->Text() : std::string();
  placement_.crs = std::move(crs);
  if (before == after) return;
  win::WriteStringValue(kStoreKey, "CRS", after);
  ShowCrs();
  SettingsChanged();
}

void CPointsPanel::ShowCrs() {
  const std::optional<geo::Crs>& crs = placement_.crs;
  // The reset comes first, so if a transformation cannot be made there is none, and LonLat returns
  // nothing.
  toWgs84_.reset();
  std::string error;
  if (crs) toWgs84_ = geo::ToWgs84::Create(*crs, &error);
  crsName_->setText(crs ? QString::fromStdString(crs->Name()) : QStringLiteral("无"));
  QString tip = crs ? QString::fromStdString(crs->Name() + "\n" + crs->Text())
                    : QStringLiteral("无坐标系：本地坐标");
  if (crs && crs->Area())
    tip += QStringLiteral("\n使用范围：") + QString::fromStdString(crs->Area()->name);
  crsName_->setToolTip(tip);
  // Without a system the switch is disabled and unchecked, and its toggled handler then hides the
  // degree columns.
  lonLatBox_->setEnabled(crs.has_value());
  if (!crs) lonLatBox_->setChecked(false);
}

void CPointsPanel::ChooseCrs() {
  points::CrsDialog dialog(placement_.crs, this);
  if (dialog.exec() == QDialog::Accepted) SetCrs(dialog.Choice());
}

// Returns nothing until ShowCrs has built a transformation to WGS 84.
std::optional<std::pair<double, double>> CPointsPanel::LonLat(double e, double n) const {
  if (!toWgs84_) return std::nullopt;
  return toWgs84_->LonLat(e, n);
}

void CPointsPanel::SetSite(std::optional<geo::SiteParameters> site, const QString& name) {
  // A change counts whenever the old or the new value has a site, so ending, replacing or setting
  // a site starts a new read, but going from none to none does not.
  const bool changed = site.has_value() || placement_.site.has_value();
  placement_.site = std::move(site);
  siteLabel_->setText(placement_.site ? QStringLiteral("坐标转换：") + name : QString());
  siteLabel_->setVisible(placement_.site.has_value());
  endSite_->setVisible(placement_.site.has_value());
  if (changed) SettingsChanged();
}

std::vector<survey::Point> CPointsPanel::LocalPoints() const {
  // Works on a copy of the shown points and undoes the site of the reading that made them
  // (shown_->site, not the current setting), so the result matches what is shown.
  std::vector<survey::Point> points = Points();
  if (shown_ && shown_->site) geo::RemoveSite(*shown_->site, points);
  return points;
}

const std::vector<survey::Point>& CPointsPanel::Points() const {
  return shown_ ? shown_->points : kNoPoints;
}

survey::LinearUnit CPointsPanel::Unit() const {
  return shown_ ? shown_->unit : survey::LinearUnit::Unknown;
}

void CPointsPanel::DrawPlan(QPainter& painter, const QRectF& target) const {
  plan_->Render(painter, target);
}

// While a file is shown, the panel is current once the file has been read and no file read is
// pending. For the editor's text, the panel is current when the shown reading is of the latest
// version and no read is running.
bool CPointsPanel::IsCurrent() const {
  if (!file_.isEmpty()) return shown_ && !fileRead_;
  return shown_ && shownVersion_ == version_ && !reading_;
}

void CPointsPanel::Refresh() { StartRead(); }

void CPointsPanel::showEvent(QShowEvent* event) {
  QDockWidget::showEvent(event);
  // ScheduleRead does nothing while the panel is hidden, so it catches up here.
  if (!IsCurrent()) StartRead();
}

// Lines that a download (or a paste at the very end) adds leave every earlier line
// where it was, so a reading of the shorter text is still right for what it covers.
void CPointsPanel::OnContentsChange(int from, int removed, int added) {
  if (removed == 0 && added == 0) return;
  ++version_;
  // characterCount includes the final paragraph separator, hence the -1. For example, in a
  // 100-character text (count 101), inserting 10 characters at 100 gives 110 ≥ 110, which is an
  // append; inserting them at 90 gives 100 < 110, which is not.
  const bool appended = removed == 0 && from + added >= view_->document()->characterCount() - 1;
  // rewritten_ is the oldest version whose reading can still be shown.
  if (!appended) rewritten_ = version_;
  ScheduleRead();
}

void CPointsPanel::ScheduleRead() {
  if (!isVisible()) return;  // read when shown
  quiet_->start();
  if (!longest_->isActive()) longest_->start();
}

// A new setting makes every earlier reading stale, just as a rewrite does.
void CPointsPanel::SettingsChanged() {
  ++version_;
  rewritten_ = version_;
  // A file shown is read again with the new settings; one being read starts over.
  if (fileRead_) StartFileRead(fileRead_->path, fileRead_->opening);
  else if (!file_.isEmpty()) StartFileRead(file_, false);
  StartRead();
}

// Both timers stop, whichever one fired, so one burst of changes starts one read.
void CPointsPanel::StartRead() {
  quiet_->stop();
  longest_->stop();
  if (!file_.isEmpty()) return;  // the editor's text is not what is shown
  // Only one read runs at a time; readAgain_ makes ReadDone start one more read with the latest
  // text.
  if (reading_) {
    readAgain_ = true;
    return;
  }
  reading_ = true;
  readAgain_ = false;
  const std::uint64_t version = version_;
  auto* watcher = new QFutureWatcher<points::PointsReading>(this);
  connect(watcher, &QFutureWatcher<points::PointsReading>::finished, this,
          [this, watcher, version] {
            watcher->deleteLater();
            ReadDone(version, std::make_shared<const points::PointsReading>(watcher->result()));
          });
  // The text and settings are captured by value, so the worker uses none of the panel's members
  // while it runs.
  watcher->setFuture(QtConcurrent::run([text = view_->GetWholeText(), format = format_,
                                        options = options_, placement = placement_]() mutable {
    return points::ReadPoints(std::move(text), format, options, placement);
  }));
}

void CPointsPanel::ReadDone(std::uint64_t version,
                            std::shared_ptr<const points::PointsReading> reading) {
  reading_ = false;
  // Text edited since it was read: its line numbers and points may be anywhere now.
  // A file shown in the meantime is not replaced by the editor's points.
  if (version >= rewritten_ && file_.isEmpty()) {
    shownVersion_ = version;
    Show(std::move(reading));
  }
  if (readAgain_) StartRead();
}

void CPointsPanel::Show(std::shared_ptr<const points::PointsReading> reading) {
  shown_ = std::move(reading);
  // The selected point is kept if its index still exists in the new reading. choosing_ stops the
  // models' resets from choosing a point on their own.
  const int keep = selected_ < static_cast<int>(shown_->points.size()) ? selected_ : -1;
  choosing_ = true;
  model_->SetReading(shown_);
  warningModel_->SetReading(shown_);
  plan_->SetReading(shown_);
  choosing_ = false;
  // Cleared before Choose, so that Choose sets the table and plan again for the new reading.
  selected_ = -1;
  if (keep >= 0) Choose(keep, From::Program);
  // While a file read runs, the heading shows its progress instead.
  if (!fileRead_) ShowSummary();
  emit pointsChanged();
}

// The heading line: the file shown, if any, and what was read.
void CPointsPanel::ShowSummary() {
  QString text;
  if (!shown_ || shown_->empty) {
    text = QString();
  } else if (shown_->utf16) {
    text = points::Utf16Words();
  } else if (shown_->format.empty()) {
    text = format_ == points::kAutoFormat ? QStringLiteral("无法识别数据格式")
                                          : QStringLiteral("所选格式无法读取");
  } else if (shown_->points.empty()) {
    text = QStringLiteral("%1：没有读到坐标点").arg(QString::fromStdString(shown_->format));
  } else {
    text = QStringLiteral("%1：%2 个点")
               .arg(QString::fromStdString(shown_->format))
               .arg(shown_->points.size());
    const QString unit = points::UnitWords(shown_->unit);
    if (!unit.isEmpty()) text += QStringLiteral("，单位：") + unit;
    if (!shown_->warnings.empty())
      text += QStringLiteral("，%1 条警告").arg(shown_->warnings.size());
  }
  // The file's name comes before the summary; the tooltip gives its full path.
  if (!file_.isEmpty())
    text = QStringLiteral("文件 %1 — %2").arg(ShownFileName(QFileInfo(file_).fileName()), text);
  summary_->setText(text);
  summary_->setToolTip(file_.isEmpty() ? QString() : ShownFileName(file_));
}

void CPointsPanel::OpenFile(const QString& path) { StartFileRead(path, true); }

void CPointsPanel::StartFileRead(const QString& path, bool opening) {
  // The previous read is told to stop; its result, if it still arrives, has an older serial and is
  // ignored.
  if (fileRead_) fileRead_->stop->store(true);
  auto read = std::make_unique<FileRead>();
  read->path = path;
  read->opening = opening;
  read->serial = ++fileReads_;
  // The path is passed as the system's bytes, both to stat here and to the worker.
  const std::string bytes = FileNameBytes(path).toStdString();
  struct stat status {};
  // If stat fails, size stays 0, and the progress text goes straight to the stage of finding
  // points.
  if (::stat(bytes.c_str(), &status) == 0) read->size = status.st_size;
  auto* watcher = new QFutureWatcher<points::PointsFileReading>(this);
  const std::uint64_t serial = read->serial;
  connect(watcher, &QFutureWatcher<points::PointsFileReading>::finished, this,
          [this, watcher, serial] {
            watcher->deleteLater();
            // takeResult moves the result, which can be large, out of the future.
            FileReadDone(serial, watcher->future().takeResult());
          });
  watcher->setFuture(
      QtConcurrent::run([bytes, format = format_, options = options_, placement = placement_,
                         stop = read->stop, count = read->bytes] {
        return points::ReadPointsFile(bytes, format, options, placement, *stop, *count);
      }));
  fileRead_ = std::move(read);
  stopButton_->show();
  ShowFileProgress();
  progress_->start();
}

void CPointsPanel::ShowFileProgress() {
  if (!fileRead_) return;
  const std::int64_t done = fileRead_->bytes->load();
  const QString name = ShownFileName(QFileInfo(fileRead_->path).fileName());
  // Megabytes read against the file size until every byte is in, then the stage of finding points.
  // A file that grows during the read also reaches that stage.
  summary_->setText(done < fileRead_->size
                        ? QStringLiteral("正在读取 %1：%2 / %3 MB")
                              .arg(name, Megabytes(done), Megabytes(fileRead_->size))
                        : QStringLiteral("正在读取 %1：识别坐标点…").arg(name));
}

void CPointsPanel::EndFileRead() {
  fileRead_.reset();
  progress_->stop();
  stopButton_->hide();
}

void CPointsPanel::StopFileRead() {
  if (!fileRead_) return;
  fileRead_->stop->store(true);
  // The name is taken before EndFileRead resets fileRead_.
  const QString name = ShownFileName(QFileInfo(fileRead_->path).fileName());
  EndFileRead();
  ShowSummary();
  summary_->setText(
      QStringLiteral("已停止读取 %1；仍显示原来的坐标点。").arg(name) +
      (summary_->text().isEmpty() ? QString() : QStringLiteral("\n") + summary_->text()));
  // The points are unchanged, but IsCurrent can change now that no read is pending.
  emit pointsChanged();
}

void CPointsPanel::FileReadDone(std::uint64_t serial, points::PointsFileReading result) {
  // A read stopped or replaced since: the panel has moved on.
  if (!fileRead_ || fileRead_->serial != serial) return;
  const QString path = fileRead_->path;
  const bool opening = fileRead_->opening;
  EndFileRead();
  const bool readable = !result.outOfMemory && result.error == 0 && !result.stopped;
  // A file newly chosen is shown only when it gives points; the file shown read again
  // with other settings shows what they give, as the editor's text does.
  if (!readable || (opening && result.reading.points.empty())) {
    ShowSummary();
    emit pointsChanged();
    emit fileRefused(FileFailure(ShownFileName(path), result, format_ == points::kAutoFormat));
    return;
  }
  // Setting file_ makes StartRead ignore the editor, and the pending timers are stopped.
  file_ = path;
  quiet_->stop();
  longest_->stop();
  Show(std::make_shared<const points::PointsReading>(std::move(result.reading)));
}

void CPointsPanel::ShowEditorText() {
  if (fileRead_) {
    fileRead_->stop->store(true);
    EndFileRead();
  }
  const bool wasFile = !file_.isEmpty();
  file_.clear();
  // Leaving a file makes any editor read begun before it stale, so only the new read below is
  // shown.
  if (wasFile) {
    ++version_;
    rewritten_ = version_;
  }
  if (wasFile) summary_->setText(QStringLiteral("正在读取编辑器文本…"));
  summary_->setToolTip({});
  StartRead();
}

void CPointsPanel::SelectPoint(int point) { Choose(point, From::Program); }

void CPointsPanel::Choose(int point, From from) {
  // Points outside the shown reading are ignored, as is any point when nothing is shown.
  if (!shown_ || point < 0 || point >= static_cast<int>(shown_->points.size())) return;
  selected_ = point;
  choosing_ = true;
  // The view the choice came from is not updated again. The editor's caret moves only for a user's
  // choice in the table or plan, and only while the editor's text is shown.
  if (from != From::Table) {
    // RowOf gives the row in the current sort order.
    const QModelIndex index = model_->index(model_->RowOf(point), 0);
    table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    table_->scrollTo(index);
  }
  if (from != From::Plan) plan_->SetSelected(point);
  if ((from == From::Table || from == From::Plan) && file_.isEmpty())
    SelectLineInEditor(shown_->points[point].line);
  choosing_ = false;
}

void CPointsPanel::SelectLineInEditor(long line) {
  // A download writes at the caret: the caret is its, not ours, while it runs.
  if (!shown_ || view_->isReadOnly()) return;
  // Editor lines count from 1, so line n has its offsets at n - 1.
  if (line < 1 || line > static_cast<long>(shown_->lineStarts.size())) return;
  // The earlier value is restored because Choose calls this with choosing_ set, while a warning's
  // activation calls it without.
  const bool wasChoosing = choosing_;
  choosing_ = true;
  view_->SelectBytes(shown_->lineStarts[line - 1], shown_->lineEnds[line - 1]);
  choosing_ = wasChoosing;
}

void CPointsPanel::OnCaretMoved() {
  // Caret moves are ignored when the panel caused them, while it is hidden, during a download (the
  // editor is read-only then) and while a file is shown.
  if (choosing_ || !shown_ || !isVisible() || view_->isReadOnly() || !file_.isEmpty()) return;
  const long line = points::LineOfOffset(*shown_, view_->CaretOffset());
  const int point = points::PointOfLine(*shown_, line);
  // A point is chosen only if it differs from the current one, so moving within one record's line
  // changes nothing.
  if (point >= 0 && point != selected_) Choose(point, From::Editor);
}

void CPointsPanel::OnFormatChosen() {
  format_ = formatBox_->currentData().toString().toStdString();
  win::WriteStringValue(kStoreKey, "Format", format_);
  SettingsChanged();
}

void CPointsPanel::OnOriginEdited() {
  const auto origin = survey::ParseOrigin(originEdit_->text().toStdString());
  // The field always shows the origin in use: a refused text is put back, and an
  // accepted one is shown as it is kept.
  const QString inUse = QString::fromStdString(survey::FormatOrigin(options_.origin));
  if (!origin) {
    originEdit_->setText(inUse);
    const QString refused = QStringLiteral(
                                "原点应写作 E,N,H 或 E,N（如 500000,3000000,0），未采用；仍用 %1")
                                .arg(inUse);
    originEdit_->setToolTip(refused + QLatin1Char('\n') + kOriginHint);
    summary_->setText(refused);
    return;
  }
  originEdit_->setToolTip(kOriginHint);
  // An accepted origin is shown and stored in the form FormatOrigin gives it.
  const std::string text = survey::FormatOrigin(*origin);
  originEdit_->setText(QString::fromStdString(text));
  // An origin with the same values does not start a new read.
  if (origin->e == options_.origin.e && origin->n == options_.origin.n &&
      origin->h == options_.origin.h)
    return;
  options_.origin = *origin;
  win::WriteStringValue(kStoreKey, "Origin", text);
  SettingsChanged();
}

}  // namespace tevra
