// The points panel over a real view on the offscreen platform: what the table and the
// warnings show, the choice of a point from the table, the plan and the caret, and a
// reading that the text outran.
#include <QAbstractItemModel>
#include <QComboBox>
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

TEST_F(PointsPanelTest, OriginIsKeptInTheStoreAndAMalformedOneIsRefused) {
  panel->OriginEdit()->setText("500000.5,3000000,12");
  emit panel->OriginEdit()->editingFinished();
  EXPECT_EQ(win::ReadStringValue(CPointsPanel::kStoreKey, "Origin"), "500000.5,3000000,12");
  panel->OriginEdit()->setText("500000;3000000");
  emit panel->OriginEdit()->editingFinished();
  EXPECT_EQ(win::ReadStringValue(CPointsPanel::kStoreKey, "Origin"), "500000.5,3000000,12");
  EXPECT_TRUE(panel->Summary()->text().startsWith(QString::fromUtf8("原点应写作")));
  // A new panel starts from what the store holds.
  CPointsPanel again(&view);
  EXPECT_EQ(again.OriginEdit()->text(), "500000.5,3000000,12");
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

}  // namespace
}  // namespace tevra::test
