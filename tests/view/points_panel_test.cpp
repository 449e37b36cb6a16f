// The points panel over a real view on the offscreen platform: what the table and the
// warnings show, the choice of a point from the table, the plan and the caret, and a
// reading that the text outran.
#include <cmath>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTableView>

#include "platform/registry/string_value.h"
#include "view/points/plan_widget.h"
#include "view/points/point_table_model.h"
#include "view/points/points_panel.h"
#include "view_fixture.h"

namespace tevra::test {
namespace {

using std::chrono::seconds;

// A station, a shot whose line ends in a lone LF (the pane shows it and the damaged
// line after it as one line), a damaged record, a coordinate record, another shot.
const std::string kGsi =
    "110001+000000S1 84..10+01000000 85..10+02000000 86..10+00050000 88..10+00001550\r\n"
    "110002+000000P1 21.102+15000000 22.102+09500000 31..00+00123456 87..10+00001800\n"
    "110003+000000P2 21.102+1500XY00 22.102+09500000 31..00+00123456\r\n"
    "110004+000000C1 81..10+01100000 82..10+02100000 83..10+00051000\r\n"
    "110005+000000P3 21.102+20000000 22.102+09000000 31..00+00010000 87..10+00001550\r\n";

// Where each line of kGsi starts, in bytes.
std::size_t LineStart(const std::string& text, int line) {
  std::size_t at = 0;
  for (int n = 1; n < line; ++n) {
    at = text.find_first_of("\r\n", at);
    at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  }
  return at;
}

std::size_t LineEnd(const std::string& text, int line) {
  return text.find_first_of("\r\n", LineStart(text, line));
}

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

class PointsPanelTest : public ViewTest {
 protected:
  void SetUp() override {
    panel = std::make_unique<CPointsPanel>(&view);
    panel->resize(600, 800);
    panel->show();
  }
  // Puts text in the pane and waits until the panel shows its reading.
  void Load(const std::string& text) {
    view.SetWholeText(text);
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
  int CurrentRowPoint() {
    auto* model = static_cast<points::PointTableModel*>(panel->Table()->model());
    return model->PointAt(panel->Table()->currentIndex().row());
  }

  std::unique_ptr<CPointsPanel> panel;
};

TEST_F(PointsPanelTest, TableAndWarningsShowTheReadingAndSortingKeepsInputOrder) {
  Load(kGsi);
  ASSERT_EQ(panel->Points().size(), 4u);
  EXPECT_EQ(panel->Unit(), survey::LinearUnit::Metre);
  using M = points::PointTableModel;
  const QStringList row1 = {Cell(1, M::kName), Cell(1, M::kKind), Cell(1, M::kE),
                            Cell(1, M::kN),    Cell(1, M::kH),    Cell(1, M::kLine)};
  EXPECT_EQ(row1, QStringList({"P1", "PO", "1087.0275", "1912.9725", "59.4362", "2"}));
  EXPECT_EQ(Warnings(), QStringList({"第 3 行：记录损坏，已跳过（21.102+1500XY00）"}));
  EXPECT_EQ(panel->Summary()->text(), "gsi：4 个点，单位：米，1 条警告");

  // Sorted by E, highest first: the table changes, the points handed out do not.
  panel->Table()->sortByColumn(M::kE, Qt::DescendingOrder);
  EXPECT_EQ(Cell(0, M::kName), "C1");
  EXPECT_EQ(Cell(3, M::kName), "P3");
  EXPECT_EQ(panel->Points()[0].name, "S1");
  EXPECT_EQ(panel->Points()[2].name, "C1");

  // Names from code page 936; a chosen reader is kept in the store.
  panel->FormatBox()->setCurrentIndex(panel->FormatBox()->findData("dat"));
  Load("\xB5\xE3\x31,JD,100.5,200.25,3\r\n");
  EXPECT_EQ(Cell(0, M::kName), QString::fromUtf8("点1"));
  EXPECT_EQ(win::ReadStringValue(CPointsPanel::kStoreKey, "Format"), "dat");
  panel->FormatBox()->setCurrentIndex(panel->FormatBox()->findData("gsi"));
  ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(10), Pump));
  EXPECT_EQ(panel->Summary()->text(), "gsi：没有读到坐标点");
  EXPECT_TRUE(panel->Points().empty());

  // After a UTF-8 mark the text is UTF-8 (点 is E7 82 B9), shown from its GBK bytes; a
  // UTF-16 text is named as such.
  panel->FormatBox()->setCurrentIndex(panel->FormatBox()->findData("auto"));
  ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(10), Pump));
  Load(
      "\xEF\xBB\xBFname,code,kind,E,N,H,line\r\n\xE7\x82\xB9"
      "1,,PT,1.5,2.5,3,2\r\n");
  EXPECT_EQ(Cell(0, M::kName), QString::fromUtf8("点1"));
  EXPECT_EQ(panel->Summary()->text(), "csv：1 个点");
  Load(
      std::string("\xFF\xFE"
                  "A\0,\0,\0"
                  "1\0",
                  10));
  EXPECT_EQ(panel->Summary()->text(), "UTF-16 文本无法读取：请另存为 UTF-8 或 GBK");
}

// The field shows the origin in use: what it takes, as it is kept; a refused text is put
// back. "E,N," and "E,N" leave the height unknown, as the command takes them.
TEST_F(PointsPanelTest, OriginFieldShowsTheOriginInUse) {
  using M = points::PointTableModel;
  // A shot before any station is reduced from the origin: Hz 150 gon, zenith 95 gon,
  // 123.456 m slope; horizontal 123.456 * sin(95 gon) = 123.0757, so
  // E = E0 + 123.0757 * sin(150 gon) = E0 + 87.0275.
  const std::string shotOnly =
      "110002+000000P1 21.102+15000000 22.102+09500000 31..00+00123456 87..10+00001800\r\n";
  auto setOrigin = [&](const char* text) {
    panel->OriginEdit()->setText(text);
    emit panel->OriginEdit()->editingFinished();
  };
  setOrigin("500000.5,3000000,12");
  EXPECT_EQ(win::ReadStringValue(CPointsPanel::kStoreKey, "Origin"), "500000.5,3000000,12");
  Load(shotOnly);
  EXPECT_EQ(Cell(0, M::kE), "500087.5275");
  EXPECT_FALSE(Cell(0, M::kH).isEmpty());

  for (const char* noHeight : {"100,200,", " 100 , 200 "}) {
    SCOPED_TRACE(noHeight);
    setOrigin(noHeight);
    EXPECT_EQ(panel->OriginEdit()->text(), "100,200");
    EXPECT_EQ(win::ReadStringValue(CPointsPanel::kStoreKey, "Origin"), "100,200");
    ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(10), Pump));
    EXPECT_EQ(Cell(0, M::kE), "187.0275");
    EXPECT_TRUE(Cell(0, M::kH).isEmpty());
  }

  for (const char* refused : {"500000;3000000", "1,2,3,4", "1", "x,2"}) {
    SCOPED_TRACE(refused);
    setOrigin(refused);
    EXPECT_EQ(panel->OriginEdit()->text(), "100,200");
    EXPECT_EQ(win::ReadStringValue(CPointsPanel::kStoreKey, "Origin"), "100,200");
    EXPECT_TRUE(panel->Summary()->text().startsWith(QString::fromUtf8("原点应写作")));
    EXPECT_TRUE(panel->Summary()->text().endsWith(QString::fromUtf8("仍用 100,200")));
    EXPECT_TRUE(panel->OriginEdit()->toolTip().contains(QString::fromUtf8("未采用")));
  }
  // A new panel starts from what the store holds.
  CPointsPanel again(&view);
  EXPECT_EQ(again.OriginEdit()->text(), "100,200");
}

// A point with warnings shows a sign in its row, the warnings' words as the row's tip;
// sorting by that column brings those rows together, input order kept within.
TEST_F(PointsPanelTest, RowsOfPointsWithWarningsAreMarkedAndSortTogether) {
  using M = points::PointTableModel;
  // P0 comes before any station (its line warns); P3's recorded horizontal distance
  // (20 m) is not what its slope distance and zenith angle give (10 m at 100 gon), which
  // its line warns; C1, S2 and C5 warn of nothing.
  const std::string text =
      "110001+000000P0 21.102+15000000 22.102+09500000 31..00+00123456 87..10+00001800\r\n"
      "110002+000000C1 81..10+01100000 82..10+02100000 83..10+00051000\r\n"
      "110003+000000S2 84..10+01000000 85..10+02000000 86..10+00050000 88..10+00001550\r\n"
      "110004+000000P3 21.102+20000000 22.102+10000000 31..00+00010000 32..00+00020000 "
      "87..10+00001550\r\n"
      "110005+000000C5 81..10+01200000 82..10+02200000 83..10+00051000\r\n";
  Load(text);
  QAbstractItemModel* model = panel->Table()->model();
  QStringList names, marked;
  for (int row = 0; row < model->rowCount(); ++row) {
    names << Cell(row, M::kName);
    const QModelIndex sign = model->index(row, M::kWarning);
    if (!sign.data(Qt::DecorationRole).isNull()) marked << Cell(row, M::kName);
  }
  ASSERT_EQ(names, QStringList({"P0", "C1", "S2", "P3", "C5"}));
  EXPECT_EQ(marked, QStringList({"P0", "P3"}));
  EXPECT_EQ(model->index(0, M::kWarning).data(Qt::ToolTipRole).toString(),
            QString::fromUtf8("测站之前的观测；从原点计算"));
  const QString tip = model->index(3, M::kE).data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.contains(QString::fromUtf8("与记录的平距相差 -10.0000"))) << tip.toStdString();
  EXPECT_TRUE(model->index(1, M::kWarning).data(Qt::ToolTipRole).isNull());
  EXPECT_EQ(model->headerData(M::kWarning, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("警告"));

  // Marked rows first, each group in input order.
  panel->Table()->sortByColumn(M::kWarning, Qt::DescendingOrder);
  QStringList sorted;
  for (int row = 0; row < model->rowCount(); ++row) sorted << Cell(row, M::kName);
  EXPECT_EQ(sorted, QStringList({"P0", "P3", "C1", "S2", "C5"}));
}

// A record that wraps over more screen lines than the pane shows: choosing its point
// brings the record's first line into sight, not only its continuation.
TEST_F(PointsPanelTest, ChoosingAWrappedRecordShowsItsFirstLine) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Q" + std::to_string(i) + ",,1.000,2.000,3.000\r\n";
  text += "LONG," + std::string(3000, 'X') + ",5.000,6.000,7.000\r\n";
  for (int i = 0; i < 200; ++i) text += "R" + std::to_string(i) + ",,1.000,2.000,3.000\r\n";
  view.resize(160, 200);
  view.show();
  Load(text);
  ASSERT_EQ(panel->Points().size(), 401u);
  panel->Table()->setCurrentIndex(panel->Table()->model()->index(
      static_cast<points::PointTableModel*>(panel->Table()->model())->RowOf(200), 0));
  ASSERT_EQ(panel->SelectedPoint(), 200);
  QTextCursor first(view.document());
  first.setPosition(view.document()->findBlockByNumber(200).position());
  const QRect where = view.cursorRect(first);
  EXPECT_GE(where.top(), 0);
  EXPECT_LE(where.bottom(), view.viewport()->height());
}

// Each of the three ways to choose a point moves the other two; the editor's lines are
// the engine's lines, also after a lone LF that the pane shows inside a line.
TEST_F(PointsPanelTest, TablePlanAndCaretChooseTheSamePoint) {
  Load(kGsi);

  // The table: P3 (point 3) selects line 5 in the editor and marks it on the plan.
  auto* model = static_cast<points::PointTableModel*>(panel->Table()->model());
  panel->Table()->setCurrentIndex(model->index(model->RowOf(3), 0));
  EXPECT_EQ(panel->Plan()->Selected(), 3);
  EXPECT_EQ(AnchorOffset(), LineStart(kGsi, 5));
  EXPECT_EQ(CaretOffset(), LineEnd(kGsi, 5));

  // The plan: a click on C1 (point 2).
  const QPoint at = panel->Plan()->ScreenPos(2).toPoint();
  ASSERT_TRUE(panel->Plan()->rect().contains(at));
  QTest::mouseClick(panel->Plan(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(panel->SelectedPoint(), 2);
  EXPECT_EQ(CurrentRowPoint(), 2);
  EXPECT_EQ(AnchorOffset(), LineStart(kGsi, 4));
  EXPECT_EQ(CaretOffset(), LineEnd(kGsi, 4));

  // The caret: inside P1's line, then on the damaged line that follows it (P1's record
  // is the latest before it), then on C1's line.
  const struct {
    int line;
    int point;
  } kCaretCases[] = {{2, 1}, {1, 0}, {3, 1}, {4, 2}, {5, 3}};
  for (const auto& c : kCaretCases) {
    view.SetCaret(LineStart(kGsi, c.line) + 5);
    EXPECT_EQ(panel->SelectedPoint(), c.point) << "line " << c.line;
    EXPECT_EQ(CurrentRowPoint(), c.point) << "line " << c.line;
    EXPECT_EQ(panel->Plan()->Selected(), c.point) << "line " << c.line;
    // The caret stays where the user put it.
    EXPECT_EQ(CaretOffset(), LineStart(kGsi, c.line) + 5);
  }
}

// A reading that was overtaken by an edit never reaches the table, the plan or the
// points handed out; the edited text's reading does.
TEST_F(PointsPanelTest, AReadingOfTextEditedSinceIsDropped) {
  std::string old;
  for (int i = 0; i < 12000; ++i)
    old += "110001+0000OLD1 81..10+01100000 82..10+02100000 83..10+00051000\r\n";
  ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(10), Pump));
  QStringList shown;
  QObject::connect(panel.get(), &CPointsPanel::pointsChanged, [&] {
    shown << QString::fromStdString(panel->Points().empty() ? "" : panel->Points()[0].name);
  });
  view.SetWholeText(old);
  panel->Refresh();  // reads the old text now, on a thread of its own
  view.SetWholeText("110001+0000NEW1 81..10+01100000 82..10+02100000 83..10+00051000\r\n");
  ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(20), Pump));
  EXPECT_EQ(shown, QStringList({"NEW1"}));
  EXPECT_EQ(panel->Points().size(), 1u);
}

// A station whose rays fan out through the place of its name: the name is drawn over
// them on a patch of white, so that around every stroke of its letters the plan looks
// as it would without rays.
TEST(PlanLabels, AStationsNameIsNotCoveredByItsRays) {
  auto reading = std::make_shared<points::PointsReading>();
  survey::Point station;
  station.name = "S1";
  station.kind = survey::PointKind::Station;
  reading->points.push_back(station);
  reading->stationOf.push_back(-1);
  // Unnamed shots 100 m away, 5 to 85 degrees above east: their rays cross the name,
  // which sits to the upper right of the station.
  for (int degrees = 5; degrees <= 85; degrees += 2) {
    survey::Point shot;
    shot.kind = survey::PointKind::Observation;
    shot.e = 100 * std::cos(degrees * M_PI / 180);
    shot.n = 100 * std::sin(degrees * M_PI / 180);
    reading->points.push_back(shot);
    reading->stationOf.push_back(0);
  }
  points::PlanWidget plan;
  plan.resize(400, 300);
  plan.SetReading(reading);
  auto render = [&](bool rays) {
    plan.SetRays(rays);
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    plan.Render(painter, QRectF(0, 0, 400, 300));
    return image;
  };
  const QImage without = render(false);
  const QImage with = render(true);

  // The name's place: right of the station's triangle (5 pixels wide each side), up to
  // 16 pixels above it.
  const QPoint s = plan.ScreenPos(0).toPoint();
  const QRect name(s.x() + 6, s.y() - 20, 30, 20);
  int strokes = 0, raysInBox = 0;
  for (int y = name.top(); y <= name.bottom(); ++y) {
    for (int x = name.left(); x <= name.right(); ++x) {
      if (with.pixel(x, y) != without.pixel(x, y)) ++raysInBox;
      if (qGray(without.pixel(x, y)) > 160) continue;  // not a letter's stroke
      ++strokes;
      // A ray that showed would darken white by 55 or more; a trace may show at the
      // patch's edge.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          ASSERT_LE(std::abs(qGray(with.pixel(x + dx, y + dy)) -
                             qGray(without.pixel(x + dx, y + dy))),
                    16)
              << "at " << x + dx << "," << y + dy;
    }
  }
  EXPECT_GT(strokes, 10);    // the name is there
  EXPECT_GT(raysInBox, 10);  // and rays do cross its place
}

}  // namespace
}  // namespace tevra::test
