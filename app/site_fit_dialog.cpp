/*
 * A dialog fits site parameters that carry the points panel's local points onto a control file's
 * grid points, matched by name. Loading a control file fills a table of common points, each with a
 * check box. A change of a check box, the height mode or the tolerance runs Refit. Refit collects
 * the checked rows into used_, fits when at least two are checked, and redraws residuals and
 * parameters. The filling_ flag keeps the dialog's own cell writes from triggering Refit. Apply
 * and save are enabled only while a fit exists, and Description sums that fit up for the caller.
 */
#include "app/site_fit_dialog.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/file_output.h"
#include "geo/site_match.h"
#include "platform/files/whole_file.h"
#include "platform/mbcs/file_name.h"
#include "platform/mbcs/pane_codec.h"
#include "survey/number.h"
#include "view/points/points_file.h"

namespace tevra {
namespace {

// The horizontal residual a surveyor expects of a control network, in the data's unit.
constexpr double kTolerance = 0.03;

// Column order of the table; kColumns is the count, and the residual columns kDe to kOver map to
// cells[column - kDe].
enum Column { kName, kDe, kDn, kHorizontal, kDh, kOver, kColumns };

QString Fixed(double value, int decimals) {
  return QString::fromStdString(survey::FormatFixed(value, decimals));
}

// The height part of the fit; the slopes hb and hc are shown in ppm, so 0.0000025 shows as 2.500.
QString HeightWords(const geo::SiteParameters& p) {
  switch (p.heights) {
    case geo::HeightMode::None:
      return QStringLiteral("高程不转换");
    case geo::HeightMode::Shift:
      return QStringLiteral("高程平移 %1").arg(Fixed(p.ha, 4));
    case geo::HeightMode::Plane:
      return QStringLiteral("高程平面 %1，东向 %2 ppm，北向 %3 ppm")
          .arg(Fixed(p.ha, 4), Fixed(p.hb * 1e6, 3), Fixed(p.hc * 1e6, 3));
  }
  return {};
}

}  // namespace

// Refit runs once with no control file, so the dialog opens with apply and save disabled and the
// request to choose a file.
CSiteFitDialog::CSiteFitDialog(std::vector<survey::Point> local, QWidget* parent)
    : QDialog(parent), local_(std::move(local)) {
  setWindowTitle(QStringLiteral("坐标转换"));
  BuildWidgets();
  Refit();
}

void CSiteFitDialog::BuildWidgets() {
  auto* layout = new QVBoxLayout(this);
  file_ = new QLineEdit(this);
  file_->setReadOnly(true);
  file_->setAccessibleName(QStringLiteral("控制点文件"));
  choose_ = new QPushButton(QStringLiteral("选择..."), this);
  choose_->setAccessibleName(QStringLiteral("选择控制点文件"));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel(QStringLiteral("控制点文件"), this));
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(choose_);
  layout->addLayout(fileRow);

  heights_ = new QComboBox(this);
  heights_->setAccessibleName(QStringLiteral("高程"));
  // Each item holds its HeightMode as an int, so findData and currentData convert between combo
  // index and mode.
  heights_->addItem(QStringLiteral("不转换"), static_cast<int>(geo::HeightMode::None));
  heights_->addItem(QStringLiteral("平移"), static_cast<int>(geo::HeightMode::Shift));
  heights_->addItem(QStringLiteral("平面"), static_cast<int>(geo::HeightMode::Plane));
  tolerance_ = new QDoubleSpinBox(this);
  tolerance_->setAccessibleName(QStringLiteral("限差"));
  tolerance_->setDecimals(4);
  tolerance_->setRange(0, 1e6);
  tolerance_->setSingleStep(0.005);
  tolerance_->setValue(kTolerance);
  auto* settings = new QHBoxLayout;
  settings->addWidget(new QLabel(QStringLiteral("高程"), this));
  settings->addWidget(heights_);
  settings->addWidget(new QLabel(QStringLiteral("平距限差"), this));
  settings->addWidget(tolerance_);
  settings->addStretch(1);
  layout->addLayout(settings);

  table_ = new QTableWidget(0, kColumns, this);
  table_->setAccessibleName(QStringLiteral("公共点"));
  table_->setHorizontalHeaderLabels({QStringLiteral("点名（参与）"), QStringLiteral("dE"),
                                     QStringLiteral("dN"), QStringLiteral("平距"),
                                     QStringLiteral("dH"), QStringLiteral("超限")});
  // Cells cannot be edited; only the name column's check box changes, as allowed by that item's
  // flags.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  layout->addWidget(table_, 1);

  parameters_ = new QLabel(this);
  parameters_->setAccessibleName(QStringLiteral("转换参数"));
  parameters_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_ = new QLabel(this);
  message_->setAccessibleName(QStringLiteral("说明"));
  message_->setWordWrap(true);
  layout->addWidget(parameters_);
  layout->addWidget(message_);

  auto* buttons = new QDialogButtonBox(this);
  apply_ = buttons->addButton(QStringLiteral("应用"), QDialogButtonBox::AcceptRole);
  apply_->setAccessibleName(QStringLiteral("应用"));
  save_ = buttons->addButton(QStringLiteral("保存参数..."), QDialogButtonBox::ActionRole);
  save_->setAccessibleName(QStringLiteral("保存参数"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  cancel->setAccessibleName(QStringLiteral("取消"));
  layout->addWidget(buttons);

  connect(choose_, &QPushButton::clicked, this, &CSiteFitDialog::ChooseControlFile);
  // This signal also fires during FillTable's setCurrentIndex, which is why FillTable blocks
  // signals there.
  connect(heights_, &QComboBox::currentIndexChanged, this, &CSiteFitDialog::Refit);
  connect(tolerance_, &QDoubleSpinBox::valueChanged, this, &CSiteFitDialog::Refit);
  // itemChanged fires on every setItem and setText as well; filling_ screens those out, and only
  // the name column, whose check box the user toggles, refits.
  connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling_ && item->column() == kName) Refit();
  });
  connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &CSiteFitDialog::SaveParameters);
  resize(640, 480);
}

void CSiteFitDialog::ChooseControlFile() {
  QString path;
  if (PromptOpenPointsFile(this, QStringLiteral("选择控制点文件"), path)) LoadControlFile(path);
}

// Read as the panel reads a file: any format, found from the content, and no site
// parameters (control points are on the grid already).
bool CSiteFitDialog::LoadControlFile(const QString& path) {
  // The stop flag stays false and the byte count is not consulted afterwards, so the file is read
  // in full on this thread.
  const std::atomic<bool> stop{false};
  std::atomic<std::int64_t> bytesRead{0};
  points::PointsFileReading read = points::ReadPointsFile(FileNameBytes(path).toStdString(),
                                                          points::kAutoFormat,
                                                          survey::ReadOptions{},
                                                          points::Placement{}, stop, bytesRead);
  // The field shows the path even when the file is refused.
  file_->setText(ShownFileName(path));
  QString refused;
  // The checks run in order (read error or out of memory, no recognized format, no points), and
  // the first that applies becomes the message.
  if (read.error != 0 || read.outOfMemory) {
    refused = QStringLiteral("无法读取控制点文件。");
  } else if (read.reading.format.empty()) {
    refused = QStringLiteral("无法识别控制点文件的数据格式。");
  } else if (read.reading.points.empty()) {
    refused = QStringLiteral("控制点文件中没有读到坐标点。");
  }
  // A refused file empties control_ and controlName_, so the previous control set is dropped.
  control_ = refused.isEmpty() ? std::move(read.reading.points) : std::vector<survey::Point>{};
  controlName_ = refused.isEmpty() ? ShownFileName(QFileInfo(path).fileName()) : QString();
  FillTable();
  // Set after FillTable, whose Refit and repeated-name notes wrote message_; the refusal replaces
  // them.
  if (!refused.isEmpty()) message_->setText(refused);
  return refused.isEmpty();
}

// The common points, each checked (taking part), and the height mode the command takes
// by default for them.
void CSiteFitDialog::FillTable() {
  // Both lookups add to one list, so names repeated in either file are reported.
  std::vector<geo::RepeatedName> repeated;
  const auto inLocal = geo::KnownPointsByName(local_, &repeated);
  const auto inGrid = geo::KnownPointsByName(control_, &repeated);
  geo::CommonPoints common = geo::MatchByName(inLocal, inGrid);
  // The mode is taken from the matched set before its vectors are moved out.
  const geo::HeightMode mode = geo::DefaultHeightMode(common);
  commonLocal_ = std::move(common.local);
  commonGrid_ = std::move(common.grid);
  // Raised across setRowCount and setItem, whose itemChanged signals would otherwise run Refit on
  // a table whose name items may not exist yet.
  filling_ = true;
  table_->setRowCount(static_cast<int>(commonLocal_.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    auto* name = new QTableWidgetItem(mbcs::BytesToPane(commonLocal_[row].name));
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    name->setCheckState(Qt::Checked);
    table_->setItem(row, kName, name);
    // Empty items are made now so that ShowResiduals can set text on every residual cell.
    for (int column = kDe; column < kColumns; ++column)
      table_->setItem(row, column, new QTableWidgetItem);
  }
  filling_ = false;
  // Blocking stops the combo from running Refit before the explicit call below, so the fit runs
  // once.
  heights_->blockSignals(true);
  heights_->setCurrentIndex(heights_->findData(static_cast<int>(mode)));
  heights_->blockSignals(false);
  Refit();
  // A name used more than once says which line it took, as the command says it.
  QStringList notes;
  // Keeps what Refit left, the reason or the fit notes, ahead of the repeated-name lines.
  if (!message_->text().isEmpty()) notes.append(message_->text());
  for (const geo::RepeatedName& name : repeated)
    notes.append(QStringLiteral("点 %1 出现 %2 次，取第 %3 行。")
                     .arg(mbcs::BytesToPane(name.taken->name))
                     .arg(name.uses)
                     .arg(name.taken->line));
  message_->setText(notes.join(QLatin1Char('\n')));
}

void CSiteFitDialog::Refit() {
  std::vector<survey::Point> local, grid;
  used_.clear();
  for (int row = 0; row < table_->rowCount(); ++row) {
    // Rows share indices with commonLocal_ and commonGrid_; used_ keeps the rows that took part,
    // so its size is the number of points in the fit.
    if (table_->item(row, kName)->checkState() != Qt::Checked) continue;
    used_.push_back(row);
    local.push_back(commonLocal_[row]);
    grid.push_back(commonGrid_[row]);
  }
  std::string error;
  fit_.reset();
  QString why;
  // Reasons come in order: no control file, fewer than two checked points, then the fit's own
  // error text.
  if (control_.empty()) {
    why = QStringLiteral("请选择控制点文件：其中的点按点名与坐标点面板的点对应。");
  } else if (local.size() < 2) {
    why = QStringLiteral("有 %1 个公共点参与（按点名对应），转换至少需要两个。").arg(local.size());
  } else {
    const auto mode = static_cast<geo::HeightMode>(heights_->currentData().toInt());
    fit_ = geo::FitSite(local, grid, mode, &error);
    if (!fit_) why = QStringLiteral("无法拟合：%1").arg(QString::fromStdString(error));
  }
  apply_->setEnabled(fit_.has_value());
  save_->setEnabled(fit_.has_value());
  ShowResiduals();
  ShowParameters();
  // Written after ShowParameters, which clears message_ when there is no fit; otherwise the reason
  // would be lost.
  if (!why.isEmpty()) message_->setText(why);
}

// Every common point's residuals under the fit, those left out too (they show how far
// off such a point is).
void CSiteFitDialog::ShowResiduals() {
  const double tolerance = tolerance_->value();
  filling_ = true;
  for (int row = 0; row < table_->rowCount(); ++row) {
    // Starts as five empty strings, so without a fit every residual cell is cleared.
    QStringList cells(kColumns - kDe);
    if (fit_) {
      const survey::Point moved = geo::ApplySite(fit_->parameters, commonLocal_[row]);
      const survey::Point& grid = commonGrid_[row];
      // Residuals are grid minus moved local: a grid e of 1000.020 against a moved 1000.000 gives
      // dE 0.0200.
      const double de = grid.e - moved.e, dn = grid.n - moved.n;
      const double horizontal = std::hypot(de, dn);
      // dH appears only when the fit converts heights and both points have one; * marks a
      // horizontal residual over the tolerance, such as 0.0412 against 0.03.
      cells = {Fixed(de, 4), Fixed(dn, 4), Fixed(horizontal, 4),
               fit_->parameters.heights != geo::HeightMode::None && moved.h && grid.h
                   ? Fixed(*grid.h - *moved.h, 4)
                   : QString(),
               horizontal > tolerance ? QStringLiteral("*") : QString()};
    }
    for (int column = kDe; column < kColumns; ++column)
      table_->item(row, column)->setText(cells[column - kDe]);
  }
  filling_ = false;
}

void CSiteFitDialog::ShowParameters() {
  if (!fit_) {
    parameters_->clear();
    message_->clear();
    return;
  }
  const geo::SiteParameters& p = fit_->parameters;
  // m is shown as ppm away from one and as it stands: 1.000012 gives 12.000 ppm beside
  // 1.000012000.
  QString text = QStringLiteral("ΔE = %1    ΔN = %2\nθ = %3    m = %4 ppm（%5）\n%6\nRMS = %7")
                     .arg(Fixed(p.de, 4), Fixed(p.dn, 4),
                          QString::fromStdString(geo::FormatDms(p.theta)),
                          Fixed((p.m - 1) * 1e6, 3), Fixed(p.m, 9), HeightWords(p),
                          Fixed(fit_->rms, 4));
  if (fit_->rms_height) text += QStringLiteral("，高程 %1").arg(Fixed(*fit_->rms_height, 4));
  parameters_->setText(text);
  QStringList notes;
  if (fit_->unchecked)
    notes.append(QStringLiteral("只有两个点参与：它们恰好符合，没有多余的点检核。"));
  if (fit_->heights_unchecked) notes.append(QStringLiteral("高程恰好符合，没有多余的点检核。"));
  bool over = false;
  // The note checks fit_->residuals against the current tolerance, while the stars are set row by
  // row in ShowResiduals.
  for (const geo::Residual& r : fit_->residuals) over = over || r.horizontal > tolerance_->value();
  if (over)
    notes.append(
        QStringLiteral("标 * 的点平距残差超过限差 %1。").arg(Fixed(tolerance_->value(), 4)));
  message_->setText(notes.join(QLatin1Char('\n')));
}

// Empty without a fit; otherwise, for example, "ctrl.txt（5 点，RMS 0.012）", counting the rows
// checked at the last Refit.
QString CSiteFitDialog::Description() const {
  if (!fit_) return {};
  return QStringLiteral("%1（%2 点，RMS %3）")
      .arg(controlName_)
      .arg(used_.size())
      .arg(Fixed(fit_->rms, 3));
}

// Writes the text WriteSiteParameters makes of fit_->parameters to a path the user picks; returns
// without writing when there is no fit or the prompt is cancelled.
void CSiteFitDialog::SaveParameters() {
  if (!fit_) return;
  const FileFilter filters[] = {{QStringLiteral("转换参数"), QStringLiteral("txt")}};
  QString path;
  int filter = 0;
  if (!PromptSaveFile(this, QStringLiteral("保存转换参数"), filters, path, filter)) return;
  WriteWholeFile(path, geo::WriteSiteParameters(fit_->parameters));
}

}  // namespace tevra
