#pragma once
// The 坐标系 dialog: the coordinate system the points are in, chosen one of four ways.
// 搜索 filters PROJ's list of EPSG systems by the words typed (the list is fetched once and
// filtered in memory, so typing stays quick) and takes anything else PROJ accepts typed or
// pasted (an EPSG code, a PROJ string, WKT); 中国 is the datum, zone width, central
// meridian or zone number, and whether eastings carry the zone number; UTM is WGS 84 / UTM
// by zone and hemisphere; 无 is a local grid. What the choice resolves to (its name, or
// PROJ's reason why not) shows before OK, which only a valid choice allows.
#include <optional>
#include <vector>

#include <QDialog>
#include <QStringList>

#include "geo/crs.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListView;
class QSpinBox;
class QStringListModel;
class QTabWidget;

namespace tevra::points {

class CrsDialog : public QDialog {
  Q_OBJECT
 public:
  enum Tab { kSearch, kChinese, kUtm, kNone };

  // current: the coordinate system in use, shown in the search field (none: a local grid).
  explicit CrsDialog(const std::optional<geo::Crs>& current, QWidget* parent = nullptr);

  // Whether the choice as it stands is one OK takes, and what it is (none: 无).
  bool Valid() const { return valid_; }
  const std::optional<geo::Crs>& Choice() const { return choice_; }

  // Parts, for the tests and screen readers.
  QTabWidget* Tabs() const { return tabs_; }
  QLineEdit* SearchEdit() const { return search_; }
  QListView* List() const { return list_; }
  QLabel* Resolved() const { return resolved_; }
  QComboBox* DatumBox() const { return datum_; }
  QComboBox* WidthBox() const { return width_; }
  QComboBox* ByBox() const { return by_; }
  QDoubleSpinBox* MeridianBox() const { return meridian_; }
  QSpinBox* ZoneBox() const { return zone_; }
  QCheckBox* ZoneInEastingBox() const { return zoneInEasting_; }
  QSpinBox* UtmZoneBox() const { return utmZone_; }
  QComboBox* HemisphereBox() const { return hemisphere_; }
  QDialogButtonBox* Buttons() const { return buttons_; }

 protected:
  // Up and down in the search field move through the list, so the keyboard never has to
  // leave the field.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildSearch();
  QWidget* BuildChinese();
  QWidget* BuildUtm();
  void Filter();
  // Works out the choice of the tab shown and shows it.
  void Resolve();
  std::optional<std::string> ChosenText(std::string* error) const;

  QTabWidget* tabs_ = nullptr;
  QLineEdit* search_ = nullptr;
  QListView* list_ = nullptr;
  QStringListModel* listModel_ = nullptr;
  std::vector<int> shown_;  // list row -> entry of the full list
  QComboBox* datum_ = nullptr;
  QComboBox* width_ = nullptr;
  QComboBox* by_ = nullptr;
  QDoubleSpinBox* meridian_ = nullptr;
  QSpinBox* zone_ = nullptr;
  QCheckBox* zoneInEasting_ = nullptr;
  QSpinBox* utmZone_ = nullptr;
  QComboBox* hemisphere_ = nullptr;
  QLabel* resolved_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  std::optional<geo::Crs> choice_;
  bool valid_ = false;
};

}  // namespace tevra::points
