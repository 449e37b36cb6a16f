/*
 * A dialog that picks a coordinate system in one of four tabs: a search over the list from
 * geo::ListCrs, or any text typed there; a Chinese grid built from datum, zone width and either
 * central meridian or zone number; a WGS 84 UTM zone; or none. Every change of a control, of the
 * list's current row or of the tab calls Resolve. Resolve asks ChosenText for the text of the tab
 * shown, has geo::Crs::Create parse it, shows the result or the reason it failed, and enables OK
 * only when valid_. Filter narrows the list, then resolves; shown_ maps list rows to entries.
 */
#include "view/points/crs_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "geo/chinese_grid.h"

namespace tevra::points {
namespace {

// PROJ's EPSG list, asked for once: a search of its database for every key typed would
// make typing stall. Each entry as the list shows it, and in lower case for the search.
struct CrsList {
  // entries, shown and lower run in parallel: index i is the same entry in all three.
  std::vector<geo::CrsEntry> entries;
  QStringList shown;
  QStringList lower;
};

const CrsList& AllCrs() {
  // A function-local static, built on the first call and reused for the rest of the program.
  static const CrsList list = [] {
    CrsList all;
    all.entries = geo::ListCrs({});
    for (const geo::CrsEntry& entry : all.entries) {
      // Code and name joined by two spaces, so a search word can match either of them.
      all.shown << QString::fromStdString(entry.code + "  " + entry.name);
      all.lower << all.shown.back().toLower();
    }
    return all;
  }();
  return list;
}

}  // namespace

CrsDialog::CrsDialog(const std::optional<geo::Crs>& current, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("坐标系"));
  setAccessibleName(QStringLiteral("坐标系"));
  tabs_ = new QTabWidget(this);
  tabs_->setAccessibleName(QStringLiteral("选择方式"));
  tabs_->addTab(BuildSearch(), QStringLiteral("搜索"));
  tabs_->addTab(BuildChinese(), QStringLiteral("中国"));
  tabs_->addTab(BuildUtm(), QStringLiteral("UTM"));
  auto* none = new QLabel(QStringLiteral("无坐标系：坐标是本地坐标，不计算经纬度。"));
  none->setAccessibleName(QStringLiteral("无坐标系"));
  none->setWordWrap(true);
  tabs_->addTab(none, QStringLiteral("无"));

  resolved_ = new QLabel(this);
  resolved_->setAccessibleName(QStringLiteral("所选坐标系"));
  resolved_->setWordWrap(true);
  resolved_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons_->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("确定"));
  buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  buttons_->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("取消"));
  connect(buttons_, &QDialogButtonBox::accepted, this, [this] {
    // Checked here as well, so accepted cannot close the dialog on a choice that failed.
    if (valid_) accept();
  });
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addWidget(resolved_);
  layout->addWidget(buttons_);
  // Connected only once every page and resolved_ exist, since Resolve reads them all.
  connect(tabs_, &QTabWidget::currentChanged, this, &CrsDialog::Resolve);

  // A current system goes into the search box as text; Filter then selects the first matching
  // entry, or the text itself is parsed.
  if (current) search_->setText(QString::fromStdString(current->Text()));
  // Called directly because an empty search box emits no textChanged; it fills the list and makes
  // the first Resolve.
  Filter();
  resize(560, 420);
}

QWidget* CrsDialog::BuildSearch() {
  auto* page = new QWidget;
  search_ = new QLineEdit(page);
  search_->setAccessibleName(QStringLiteral("搜索坐标系"));
  search_->setPlaceholderText(
      QStringLiteral("名称或代码中的词，或 PROJ 可识别的坐标系（EPSG:4549、PROJ 字符串、WKT）"));
  search_->setClearButtonEnabled(true);
  listModel_ = new QStringListModel(this);
  list_ = new QListView(page);
  list_->setAccessibleName(QStringLiteral("坐标系列表"));
  list_->setModel(listModel_);
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(search_);
  layout->addWidget(list_, 1);
  // Lets the arrow and page keys typed in the search box move through the list.
  search_->installEventFilter(this);
  connect(search_, &QLineEdit::textChanged, this, &CrsDialog::Filter);
  // selectionModel() belongs to the model set above, so this connect has to come after setModel.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &CrsDialog::Resolve);
  // Enter or a double click on a row takes it at once when it resolved.
  connect(list_, &QListView::activated, this, [this] {
    if (valid_) accept();
  });
  return page;
}

QWidget* CrsDialog::BuildChinese() {
  auto* page = new QWidget;
  datum_ = new QComboBox(page);
  datum_->setAccessibleName(QStringLiteral("基准"));
  // The datum enum is kept as the item's data and read back by ChosenText.
  datum_->addItem(QStringLiteral("CGCS2000"), static_cast<int>(geo::ChineseDatum::Cgcs2000));
  datum_->addItem(QStringLiteral("北京54"), static_cast<int>(geo::ChineseDatum::Beijing1954));
  datum_->addItem(QStringLiteral("西安80"), static_cast<int>(geo::ChineseDatum::Xian1980));
  width_ = new QComboBox(page);
  width_->setAccessibleName(QStringLiteral("分带"));
  width_->addItem(QStringLiteral("3°"), 3);
  width_->addItem(QStringLiteral("6°"), 6);
  by_ = new QComboBox(page);
  by_->setAccessibleName(QStringLiteral("按"));
  // Index 0 is by central meridian and index 1 by zone number; ChosenText and the handler below
  // depend on that order.
  by_->addItem(QStringLiteral("中央子午线"));
  by_->addItem(QStringLiteral("带号"));
  meridian_ = new QDoubleSpinBox(page);
  meridian_->setAccessibleName(QStringLiteral("中央子午线"));
  meridian_->setRange(-180, 180);
  meridian_->setDecimals(4);
  meridian_->setSuffix(QStringLiteral("°E"));
  meridian_->setValue(117);
  zone_ = new QSpinBox(page);
  zone_->setAccessibleName(QStringLiteral("带号"));
  zone_->setRange(1, 60);
  zone_->setValue(39);
  // Disabled to match the initial choice, by central meridian.
  zone_->setEnabled(false);
  zoneInEasting_ = new QCheckBox(QStringLiteral("E 坐标含带号"), page);
  zoneInEasting_->setAccessibleName(QStringLiteral("E 坐标含带号"));
  auto* form = new QFormLayout(page);
  form->addRow(QStringLiteral("基准"), datum_);
  form->addRow(QStringLiteral("分带"), width_);
  form->addRow(QStringLiteral("按"), by_);
  form->addRow(QStringLiteral("中央子午线"), meridian_);
  form->addRow(QStringLiteral("带号"), zone_);
  form->addRow(zoneInEasting_);
  // Only the field that the choice uses can be edited.
  connect(by_, &QComboBox::currentIndexChanged, this, [this](int index) {
    meridian_->setEnabled(index == 0);
    zone_->setEnabled(index == 1);
    Resolve();
  });
  connect(datum_, &QComboBox::currentIndexChanged, this, &CrsDialog::Resolve);
  connect(width_, &QComboBox::currentIndexChanged, this, &CrsDialog::Resolve);
  connect(meridian_, &QDoubleSpinBox::valueChanged, this, &CrsDialog::Resolve);
  connect(zone_, &QSpinBox::valueChanged, this, &CrsDialog::Resolve);
  connect(zoneInEasting_, &QCheckBox::toggled, this, &CrsDialog::Resolve);
  return page;
}

QWidget* CrsDialog::BuildUtm() {
  auto* page = new QWidget;
  utmZone_ = new QSpinBox(page);
  utmZone_->setAccessibleName(QStringLiteral("UTM 带号"));
  utmZone_->setRange(1, 60);
  utmZone_->setValue(50);
  hemisphere_ = new QComboBox(page);
  hemisphere_->setAccessibleName(QStringLiteral("半球"));
  // Index 0 is the northern hemisphere, as ChosenText reads it.
  hemisphere_->addItem(QStringLiteral("北半球"));
  hemisphere_->addItem(QStringLiteral("南半球"));
  auto* form = new QFormLayout(page);
  form->addRow(QStringLiteral("WGS 84 / UTM 带号"), utmZone_);
  form->addRow(QStringLiteral("半球"), hemisphere_);
  connect(utmZone_, &QSpinBox::valueChanged, this, &CrsDialog::Resolve);
  connect(hemisphere_, &QComboBox::currentIndexChanged, this, &CrsDialog::Resolve);
  return page;
}

bool CrsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
        key == Qt::Key_PageDown) {
      // The key goes to the list while focus stays in the search box; true keeps the line edit
      // from handling it as well.
      QCoreApplication::sendEvent(list_, event);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The entries holding every word typed, case ignored; the first of them chosen, so that
// typing a code and Enter takes it.
void CrsDialog::Filter() {
  const CrsList& all = AllCrs();
  // Lower case to match all.lower; runs of spaces leave no empty words.
  const QStringList words = search_->text().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  shown_.clear();
  QStringList rows;
  if (!words.isEmpty()) {
    for (qsizetype i = 0; i < all.lower.size(); ++i) {
      const QString& entry = all.lower[i];
      // An entry is kept only when it contains every word. Example: "4549" keeps each entry whose
      // code or name contains those digits.
      if (std::all_of(words.begin(), words.end(),
                      [&](const QString& word) { return entry.contains(word); })) {
        shown_.push_back(static_cast<int>(i));
        rows << all.shown[i];
      }
    }
  } else {
    // setStringList clears the current row, so an empty search shows every entry with none chosen,
    // and Resolve asks for one.
    rows = all.shown;
    for (qsizetype i = 0; i < all.shown.size(); ++i) shown_.push_back(static_cast<int>(i));
  }
  listModel_->setStringList(rows);
  // Choosing the first row triggers Resolve through currentChanged, and Resolve runs again below.
  if (!words.isEmpty() && !rows.isEmpty()) list_->setCurrentIndex(listModel_->index(0));
  Resolve();
}

// The text PROJ is to take for the tab shown; nothing with the reason in *error.
std::optional<std::string> CrsDialog::ChosenText(std::string* error) const {
  switch (tabs_->currentIndex()) {
    case kSearch: {
      const QModelIndex current = list_->currentIndex();
      // A current row wins over the typed text; the bound check skips a row that shown_ does not
      // cover.
      if (current.isValid() && current.row() < static_cast<int>(shown_.size()))
        return AllCrs().entries[shown_[current.row()]].code;
      // With no row chosen, the typed text is passed on as it is, so text that no entry holds can
      // still be parsed by geo::Crs::Create.
      const std::string text = search_->text().trimmed().toStdString();
      if (text.empty()) *error = "输入或选择一个坐标系";
      else return text;
      return std::nullopt;
    }
    case kChinese: {
      geo::ChineseGrid grid;
      grid.datum = static_cast<geo::ChineseDatum>(datum_->currentData().toInt());
      grid.zone_width = width_->currentData().toInt();
      // Only one of zone and central_meridian is set, following by_.
      if (by_->currentIndex() == 1) grid.zone = zone_->value();
      else grid.central_meridian = meridian_->value();
      grid.zone_in_easting = zoneInEasting_->isChecked();
      return geo::ChineseGridCrs(grid, error);
    }
    case kUtm:
      return geo::UtmCrs(utmZone_->value(), hemisphere_->currentIndex() == 0, error);
  }
  // Reached for the none tab, which Resolve handles before it calls this.
  return std::nullopt;
}

void CrsDialog::Resolve() {
  // Cleared first, so that a failed resolve leaves no old choice behind.
  choice_.reset();
  valid_ = false;
  QString words;
  std::string error;
  if (tabs_->currentIndex() == kNone) {
    valid_ = true;
    words = QStringLiteral("无（本地坐标）");
  } else if (const std::optional<std::string> text = ChosenText(&error)) {
    choice_ = geo::Crs::Create(*text, &error);
    valid_ = choice_.has_value();
  }
  if (choice_) {
    const QString code = QString::fromStdString(choice_->Text());
    // A code of up to 40 characters is shown with its name; a longer text, such as a full
    // definition, is shown by its name alone.
    words = code.size() <= 40
                ? QStringLiteral("%1 — %2").arg(code, QString::fromStdString(choice_->Name()))
                : QString::fromStdString(choice_->Name());
  } else if (!valid_) {
    // The reason comes from ChosenText or geo::Crs::Create, whichever failed.
    words = QStringLiteral("不能使用：%1").arg(QString::fromStdString(error));
  }
  resolved_->setText(words);
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(valid_);
}

}  // namespace tevra::points
