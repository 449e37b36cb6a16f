// The coordinate system in the points panel and its 坐标系 dialog, on real widgets
// offscreen: the latitude and longitude columns, the warnings of points that do not fit,
// data in another unit, the store, and each way of choosing a system.
#include <cmath>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include "platform/registry/string_value.h"
#include "view/points/crs_dialog.h"
#include "view/points/point_table_model.h"
#include "view/points/points_panel.h"
#include "view_fixture.h"

namespace tevra::test {
namespace {

using M = points::PointTableModel;
using std::chrono::seconds;

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

geo::Crs MakeCrs(const char* text) {
  std::string error;
  std::optional<geo::Crs> crs = geo::Crs::Create(text, &error);
  EXPECT_TRUE(crs) << error;
  return *crs;
}

// GSI-16 coordinate records in metres: A1 on CGCS2000 / 3-degree Gauss-Kruger CM 120E
// (EPSG:4549, no zone number in its eastings), A2 with the zone number 40 in front of its
// easting, which that system does not have. cs2cs (PROJ 9.1), run once by hand, reads
// northing before easting and writes latitude before longitude:
//   echo "3380000.000 448123.456" | cs2cs -d 9 EPSG:4549 EPSG:4326
//   -> 30.539093096	119.459400887 0.000000000
const std::string kGrid =
    "*110001+00000000000000A1 81..10+0000000448123456 82..10+0000003380000000 "
    "83..10+0000000000050000 \r\n"
    "*110002+00000000000000A2 81..10+0000040448123456 82..10+0000003380000000 "
    "83..10+0000000000050000 \r\n";
// The same kind of record in feet (unit digit 1).
const std::string kFeet = "110001+000000F1 81..11+00012345 82..11+00123456\r\n";

class PointsCrsTest : public ViewTest {
 protected:
  void SetUp() override {
    panel = std::make_unique<CPointsPanel>(&view);
    panel->resize(700, 800);
    panel->show();
  }
  void Load(const std::string& text) {
    view.SetWholeText(text);
    ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(10), Pump));
  }
  void Settle() {
    ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(10), Pump));
  }
  QString Cell(int row, int column) {
    return panel->Table()->model()->index(row, column).data().toString();
  }
  QStringList Warnings() {
    QStringList rows;
    QAbstractItemModel* model = panel->WarningList()->model();
    for (int r = 0; r < model->rowCount(); ++r) rows << model->index(r, 0).data().toString();
    return rows;
  }

  std::unique_ptr<CPointsPanel> panel;
};

TEST_F(PointsCrsTest, LatitudeAndLongitudeFollowTheCrsAndPointsThatDoNotFitAreWarned) {
  EXPECT_EQ(panel->CrsLabel()->text(), "无");
  EXPECT_FALSE(panel->LonLatBox()->isEnabled());
  EXPECT_FALSE(panel->LonLat(448123.456, 3380000));
  Load(kGrid);
  EXPECT_EQ(Cell(0, M::kLat), "");
  EXPECT_TRUE(Warnings().isEmpty());

  panel->SetCrs(MakeCrs("EPSG:4549"));
  Settle();
  EXPECT_EQ(panel->CrsLabel()->text(), "CGCS2000 / 3-degree Gauss-Kruger CM 120E");
  EXPECT_TRUE(panel->CrsLabel()->toolTip().startsWith(
      "CGCS2000 / 3-degree Gauss-Kruger CM 120E\nEPSG:4549\n使用范围：China"))
      << panel->CrsLabel()->toolTip().toStdString();
  EXPECT_EQ(win::ReadStringValue(CPointsPanel::kStoreKey, "CRS"), "EPSG:4549");
  // The columns wait for the switch.
  EXPECT_TRUE(panel->Table()->isColumnHidden(M::kLat));
  ASSERT_TRUE(panel->LonLatBox()->isEnabled());
  panel->LonLatBox()->setChecked(true);
  EXPECT_FALSE(panel->Table()->isColumnHidden(M::kLat));
  EXPECT_FALSE(panel->Table()->isColumnHidden(M::kLon));
  EXPECT_EQ(panel->Table()->model()->headerData(M::kLat, Qt::Horizontal).toString(), "纬度");

  EXPECT_EQ(Cell(0, M::kLat), "30.539093096");
  EXPECT_EQ(Cell(0, M::kLon), "119.459400887");
  EXPECT_EQ(Cell(1, M::kLat), "");
  // CGCS2000 is taken as WGS 84: no ballpark warning, only A2's.
  EXPECT_EQ(Warnings(),
            QStringList({"第 2 行：点“A2”的 E 坐标 40448123.4560 不小于 1,000,000，但坐标系的 "
                         "E 坐标不含带号；无经纬度"}));
  // A point without a position sorts below every position.
  panel->Table()->sortByColumn(M::kLat, Qt::AscendingOrder);
  EXPECT_EQ(Cell(0, M::kName), "A2");
  EXPECT_EQ(Cell(1, M::kLat), "30.539093096");

  // The single position the status bar asks for, through the same PROJ operation.
  const auto lonLat = panel->LonLat(448123.456, 3380000);
  ASSERT_TRUE(lonLat);
  EXPECT_NEAR(lonLat->first, 119.459400887, 1e-9);
  EXPECT_NEAR(lonLat->second, 30.539093096, 1e-9);
  EXPECT_FALSE(panel->LonLat(40448123.456, 3380000));

  // Feet data with a metre system: refused as a whole, no position at all.
  Load(kFeet);
  EXPECT_EQ(Cell(0, M::kLat), "");
  EXPECT_EQ(Warnings(), QStringList({"全文：数据单位是英尺，坐标系 CGCS2000 / 3-degree "
                                     "Gauss-Kruger CM 120E 的单位是米：单位不符，不计算经纬度"}));

  // A new panel starts with the stored system; none again leaves a local grid.
  auto second = std::make_unique<CPointsPanel>(&view);
  ASSERT_TRUE(second->Crs());
  EXPECT_EQ(second->Crs()->Text(), "EPSG:4549");
  EXPECT_EQ(second->CrsLabel()->text(), "CGCS2000 / 3-degree Gauss-Kruger CM 120E");
  panel->SetCrs(std::nullopt);
  Settle();
  EXPECT_EQ(panel->CrsLabel()->text(), "无");
  EXPECT_FALSE(panel->LonLatBox()->isChecked());
  EXPECT_TRUE(panel->Table()->isColumnHidden(M::kLat));
  EXPECT_EQ(win::ReadStringValue(CPointsPanel::kStoreKey, "CRS"), "");
  EXPECT_TRUE(Warnings().isEmpty());
}

TEST_F(PointsCrsTest, DataWithoutAUnitTakeTheCrsUnitSaidOnce) {
  panel->FormatBox()->setCurrentIndex(panel->FormatBox()->findData("dat"));
  panel->SetCrs(MakeCrs("EPSG:4549"));
  Load("A1,,448123.456,3380000.000,50\r\nA2,,448124.456,3380001.000,50\r\n");
  EXPECT_EQ(Cell(1, M::kLat).left(8), "30.53910");
  EXPECT_EQ(Warnings(), QStringList({"全文：数据没有声明单位：按坐标系 CGCS2000 / 3-degree "
                                     "Gauss-Kruger CM 120E 的单位（米）处理"}));
}

// Beijing 1954 / 3-degree Gauss-Kruger CM 117E (EPSG:2436) has only a ballpark way to
// WGS 84 around Beijing: one warning for the text, none per point.
TEST_F(PointsCrsTest, ABallparkDatumIsWarnedOfOnce) {
  panel->FormatBox()->setCurrentIndex(panel->FormatBox()->findData("dat"));
  panel->SetCrs(MakeCrs("EPSG:2436"));
  Load("B1,,448000,4418000,50\r\nB2,,448100,4418100,50\r\n");
  const QStringList warnings = Warnings();
  ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
  EXPECT_TRUE(warnings[0].startsWith("全文：数据没有声明单位"));
  EXPECT_EQ(warnings[1],
            "全文：PROJ 只有从坐标系 Beijing 1954 / 3-degree Gauss-Kruger CM 117E 到 WGS 84 "
            "的近似转换：经纬度可能偏差数十米或更多");
  EXPECT_FALSE(Cell(0, M::kLat).isEmpty());
}

QString ResolvedCode(const points::CrsDialog& dialog) {
  return dialog.Choice() ? QString::fromStdString(dialog.Choice()->Text()) : QString();
}

TEST(CrsDialog, SearchAndEachWayOfChoosingResolveBeforeOk) {
  TempConfig config;
  points::CrsDialog dialog(std::nullopt);
  QPushButton* ok = dialog.Buttons()->button(QDialogButtonBox::Ok);
  EXPECT_EQ(dialog.windowTitle(), "坐标系");
  EXPECT_FALSE(ok->isEnabled());

  // Typed words filter PROJ's list; the first match is the choice.
  QTest::keyClicks(dialog.SearchEdit(), "4548");
  QAbstractItemModel* list = dialog.List()->model();
  ASSERT_GE(list->rowCount(), 1);
  EXPECT_EQ(list->index(0, 0).data().toString(),
            "EPSG:4548  CGCS2000 / 3-degree Gauss-Kruger CM 117E");
  EXPECT_EQ(ResolvedCode(dialog), "EPSG:4548");
  EXPECT_TRUE(ok->isEnabled());
  dialog.SearchEdit()->setText("cgcs2000  CM 117e");
  EXPECT_EQ(list->rowCount(), 2);  // the 6° and the 3° grid (tevra-survey crs cgcs2000 117e)
  EXPECT_EQ(ResolvedCode(dialog), "EPSG:4509");
  QTest::keyClick(dialog.SearchEdit(), Qt::Key_Down);
  EXPECT_EQ(ResolvedCode(dialog), "EPSG:4548");
  dialog.SearchEdit()->setText("cgcs2000 CM 117e 3-DEGREE");
  EXPECT_EQ(list->rowCount(), 1);
  // Anything else PROJ takes, typed or pasted; what it does not take says why.
  dialog.SearchEdit()->setText("+proj=utm +zone=50 +datum=WGS84 +units=m +type=crs");
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_EQ(ResolvedCode(dialog), "+proj=utm +zone=50 +datum=WGS84 +units=m +type=crs");
  EXPECT_TRUE(ok->isEnabled());
  dialog.SearchEdit()->setText("+proj=nowhere +type=crs");
  EXPECT_FALSE(dialog.Valid());
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(dialog.Resolved()->text().startsWith("不能使用："))
      << dialog.Resolved()->text().toStdString();

  // The Chinese way: CGCS2000, 3°, CM 117°E; with the zone number in the eastings, by the
  // meridian or by zone 39. Codes as PROJ's database names them (projinfo EPSG:4548 and
  // EPSG:4527: +lon_0=117, +x_0=500000 and +x_0=39500000).
  dialog.Tabs()->setCurrentIndex(points::CrsDialog::kChinese);
  dialog.MeridianBox()->setValue(117);
  EXPECT_EQ(ResolvedCode(dialog), "EPSG:4548");
  EXPECT_TRUE(dialog.Resolved()->text().contains("CGCS2000 / 3-degree Gauss-Kruger CM 117E"));
  dialog.ZoneInEastingBox()->setChecked(true);
  EXPECT_EQ(ResolvedCode(dialog), "EPSG:4527");
  dialog.ByBox()->setCurrentIndex(1);
  dialog.ZoneBox()->setValue(39);
  EXPECT_EQ(ResolvedCode(dialog), "EPSG:4527");
  dialog.ZoneBox()->setValue(50);  // no 3° zone 50
  EXPECT_FALSE(ok->isEnabled());

  dialog.Tabs()->setCurrentIndex(points::CrsDialog::kUtm);
  dialog.UtmZoneBox()->setValue(50);
  EXPECT_EQ(ResolvedCode(dialog), "EPSG:32650");

  // 无: a local grid, which OK takes.
  dialog.Tabs()->setCurrentIndex(points::CrsDialog::kNone);
  EXPECT_TRUE(dialog.Valid());
  EXPECT_FALSE(dialog.Choice());
  ok->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // Opened on the system in use, Enter keeps it.
  points::CrsDialog again(MakeCrs("EPSG:4549"));
  again.show();
  EXPECT_EQ(ResolvedCode(again), "EPSG:4549");
  QTest::keyClick(again.SearchEdit(), Qt::Key_Return);
  EXPECT_EQ(again.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace tevra::test
