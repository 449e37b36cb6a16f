#include "view/points/points_panel.h"

#include <QCheckBox>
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

#include "platform/registry/string_value.h"
#include "survey/format.h"
#include "survey/origin.h"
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

const std::vector<survey::Point> kNoPoints;

const QString kOriginHint = QStringLiteral("没有坐标的测站置于此点：E,N,H；写作 E,N 时其高程未知");

QString UnitWord(survey::LinearUnit unit) {
  switch (unit) {
    case survey::LinearUnit::Metre:
      return QStringLiteral("米");
    case survey::LinearUnit::Foot:
      return QStringLiteral("英尺");
    case survey::LinearUnit::UsFoot:
      return QStringLiteral("美国测量英尺");
    case survey::LinearUnit::Unknown:
      break;
  }
  return {};
}

}  // namespace

CPointsPanel::CPointsPanel(CTEVRAView* view, QWidget* parent)
    : QDockWidget(QStringLiteral("坐标点"), parent), view_(view) {
  setObjectName(QStringLiteral("PointsPanel"));
  setAccessibleName(QStringLiteral("坐标点"));
  LoadStore();
  BuildWidgets();

  quiet_ = new QTimer(this);
  quiet_->setSingleShot(true);
  quiet_->setInterval(kQuietMs);
  longest_ = new QTimer(this);
  longest_->setSingleShot(true);
  longest_->setInterval(kLongestMs);
  connect(quiet_, &QTimer::timeout, this, &CPointsPanel::StartRead);
  connect(longest_, &QTimer::timeout, this, &CPointsPanel::StartRead);

  connect(view_->document(), &QTextDocument::contentsChange, this, &CPointsPanel::OnContentsChange);
  connect(view_, &QPlainTextEdit::cursorPositionChanged, this, &CPointsPanel::OnCaretMoved);
}

CPointsPanel::~CPointsPanel() = default;

void CPointsPanel::BuildWidgets() {
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* fit = new QPushButton(QStringLiteral("全图"), body);
  layout->addLayout(BuildSettingsRow(body, fit));

  summary_ = new QLabel(body);
  summary_->setAccessibleName(QStringLiteral("读取结果"));
  layout->addWidget(summary_);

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
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 4);
  split->setStretchFactor(2, 1);
  layout->addWidget(split, 1);
  setWidget(body);
  ConnectParts(fit);
}

QHBoxLayout* CPointsPanel::BuildSettingsRow(QWidget* body, QPushButton* fit) {
  formatBox_ = new QComboBox(body);
  formatBox_->setAccessibleName(QStringLiteral("格式"));
  formatBox_->addItem(QStringLiteral("自动"), QString::fromLatin1(points::kAutoFormat));
  for (const survey::Format& format : survey::Formats()) {
    if (!format.read) continue;
    const QString name = QString::fromLatin1(format.name);
    formatBox_->addItem(name, name);
    formatBox_->setItemData(formatBox_->count() - 1, QString::fromLatin1(format.description),
                            Qt::ToolTipRole);
  }
  const int chosen = formatBox_->findData(QString::fromStdString(format_));
  formatBox_->setCurrentIndex(chosen < 0 ? 0 : chosen);
  if (chosen < 0) format_ = points::kAutoFormat;
  originEdit_ = new QLineEdit(QString::fromStdString(survey::FormatOrigin(options_.origin)), body);
  originEdit_->setAccessibleName(QStringLiteral("原点"));
  originEdit_->setToolTip(kOriginHint);
  raysBox_ = new QCheckBox(QStringLiteral("测站连线"), body);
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
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->setSortingEnabled(true);
  // Widths from the font, not from the contents: measuring 100,000 rows would stall.
  const int digit = table_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  const int widths[points::PointTableModel::kColumnCount] = {3, 10, 6, 4, 13, 13, 10, 6};
  for (int column = 0; column < points::PointTableModel::kColumnCount; ++column)
    table_->setColumnWidth(column, digit * widths[column] + 8);
}

void CPointsPanel::ConnectParts(QPushButton* fit) {
  connect(formatBox_, &QComboBox::currentIndexChanged, this, &CPointsPanel::OnFormatChosen);
  connect(originEdit_, &QLineEdit::editingFinished, this, &CPointsPanel::OnOriginEdited);
  connect(raysBox_, &QCheckBox::toggled, plan_, &points::PlanWidget::SetRays);
  connect(fit, &QPushButton::clicked, plan_, &points::PlanWidget::FitAll);
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!choosing_ && current.isValid())
              Choose(model_->PointAt(current.row()), From::Table);
          });
  connect(plan_, &points::PlanWidget::pointChosen, this,
          [this](int point) { Choose(point, From::Plan); });
  // A warning's line in the editor, and the point made on it where there is one.
  connect(warnings_, &QListView::activated, this, [this](const QModelIndex& index) {
    const long line = warningModel_->LineAt(index.row());
    if (line == 0) return;
    SelectLineInEditor(line);
    const int point = points::PointOfLine(*shown_, line);
    if (point >= 0 && shown_->points[point].line == line) Choose(point, From::Program);
  });
}

void CPointsPanel::LoadStore() {
  if (auto format = win::ReadStringValue(kStoreKey, "Format")) format_ = *format;
  if (auto origin = win::ReadStringValue(kStoreKey, "Origin"))
    if (auto xyz = survey::ParseOrigin(*origin)) options_.origin = *xyz;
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

bool CPointsPanel::IsCurrent() const { return shown_ && shownVersion_ == version_ && !reading_; }

void CPointsPanel::Refresh() { StartRead(); }

void CPointsPanel::showEvent(QShowEvent* event) {
  QDockWidget::showEvent(event);
  if (!IsCurrent()) StartRead();
}

// Lines that a download (or a paste at the very end) adds leave every earlier line
// where it was, so a reading of the shorter text is still right for what it covers.
void CPointsPanel::OnContentsChange(int from, int removed, int added) {
  if (removed == 0 && added == 0) return;
  ++version_;
  const bool appended = removed == 0 && from + added >= view_->document()->characterCount() - 1;
  if (!appended) rewritten_ = version_;
  ScheduleRead();
}

void CPointsPanel::ScheduleRead() {
  if (!isVisible()) return;  // read when shown
  quiet_->start();
  if (!longest_->isActive()) longest_->start();
}

void CPointsPanel::SettingsChanged() {
  ++version_;
  rewritten_ = version_;
  StartRead();
}

void CPointsPanel::StartRead() {
  quiet_->stop();
  longest_->stop();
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
  watcher->setFuture(
      QtConcurrent::run(points::ReadPoints, view_->GetWholeText(), format_, options_));
}

void CPointsPanel::ReadDone(std::uint64_t version,
                            std::shared_ptr<const points::PointsReading> reading) {
  reading_ = false;
  // Text edited since it was read: its line numbers and points may be anywhere now.
  if (version >= rewritten_) {
    shownVersion_ = version;
    Show(std::move(reading));
  }
  if (readAgain_) StartRead();
}

void CPointsPanel::Show(std::shared_ptr<const points::PointsReading> reading) {
  shown_ = std::move(reading);
  const int keep = selected_ < static_cast<int>(shown_->points.size()) ? selected_ : -1;
  choosing_ = true;
  model_->SetReading(shown_);
  warningModel_->SetReading(shown_);
  plan_->SetReading(shown_);
  choosing_ = false;
  selected_ = -1;
  if (keep >= 0) Choose(keep, From::Program);

  QString text;
  if (shown_->empty) {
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
    const QString unit = UnitWord(shown_->unit);
    if (!unit.isEmpty()) text += QStringLiteral("，单位：") + unit;
    if (!shown_->warnings.empty())
      text += QStringLiteral("，%1 条警告").arg(shown_->warnings.size());
  }
  summary_->setText(text);
  emit pointsChanged();
}

void CPointsPanel::SelectPoint(int point) { Choose(point, From::Program); }

void CPointsPanel::Choose(int point, From from) {
  if (!shown_ || point < 0 || point >= static_cast<int>(shown_->points.size())) return;
  selected_ = point;
  choosing_ = true;
  if (from != From::Table) {
    const QModelIndex index = model_->index(model_->RowOf(point), 0);
    table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    table_->scrollTo(index);
  }
  if (from != From::Plan) plan_->SetSelected(point);
  if (from == From::Table || from == From::Plan) SelectLineInEditor(shown_->points[point].line);
  choosing_ = false;
}

void CPointsPanel::SelectLineInEditor(long line) {
  // A download writes at the caret: the caret is its, not ours, while it runs.
  if (!shown_ || view_->isReadOnly()) return;
  if (line < 1 || line > static_cast<long>(shown_->lineStarts.size())) return;
  const bool wasChoosing = choosing_;
  choosing_ = true;
  view_->SelectBytes(shown_->lineStarts[line - 1], shown_->lineEnds[line - 1]);
  choosing_ = wasChoosing;
}

void CPointsPanel::OnCaretMoved() {
  if (choosing_ || !shown_ || !isVisible() || view_->isReadOnly()) return;
  const long line = points::LineOfOffset(*shown_, view_->CaretOffset());
  const int point = points::PointOfLine(*shown_, line);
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
  const std::string text = survey::FormatOrigin(*origin);
  originEdit_->setText(QString::fromStdString(text));
  if (origin->e == options_.origin.e && origin->n == options_.origin.n &&
      origin->h == options_.origin.h)
    return;
  options_.origin = *origin;
  win::WriteStringValue(kStoreKey, "Origin", text);
  SettingsChanged();
}

}  // namespace tevra
