// The points panel in the main window: the menu 数据 and its command, the panel's names
// for screen readers, a download that fills the table as its lines arrive through a
// real pseudo-terminal, and the pointer's position over the plan in the status bar.
#include <chrono>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include "app/resource_ids.h"
#include "modal_answerer.h"
#include "settings/comm_settings.h"
#include "shell_fixture.h"
#include "support/port_map.h"
#include "support/pty_pair.h"
#include "support/wait_until.h"
#include "transfer/worker_lifetime.h"
#include "view/points/plan_widget.h"
#include "view/points/point_table_model.h"
#include "view/points/points_panel.h"

namespace tevra::test {
namespace {

using std::chrono::seconds;

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

class PointsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(app_.InitInstance({}));
  }
  QAction* MenuItem(const QString& menuTitle, const QString& text) {
    for (QAction* menu : app_.MainFrame()->menuBar()->actions()) {
      if (menu->text() != menuTitle) continue;
      for (QAction* item : menu->menu()->actions())
        if (item->text() == text) return item;
    }
    return nullptr;
  }

  TempConfig config_;
  CTEVRAApp app_;
};

TEST_F(PointsWindowTest, DataMenuShowsAndHidesThePanel) {
  QAction* points = MenuItem("数据(&D)", "坐标点(&P)");
  ASSERT_NE(points, nullptr);
  EXPECT_TRUE(points->isCheckable());
  EXPECT_FALSE(points->statusTip().isEmpty());

  CPointsPanel* panel = app_.PointsPanel();
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(points->isChecked());
  points->trigger();
  EXPECT_FALSE(panel->isHidden());
  EXPECT_TRUE(points->isChecked());
  // Screen readers know a dock by its title and the parts by their names.
  EXPECT_EQ(panel->windowTitle(), "坐标点");
  EXPECT_EQ(panel->Table()->accessibleName(), "点表");
  EXPECT_EQ(panel->Plan()->accessibleName(), "平面图");
  EXPECT_EQ(panel->WarningList()->accessibleName(), "警告");
  // The panel's own close button unchecks the command.
  panel->close();
  EXPECT_FALSE(points->isChecked());
}

// The instrument sends a station and two shots, the table shows them while the
// download still runs, and then the rest when it ends. The caret stays the download's.
TEST_F(PointsWindowTest, ADownloadFillsTheTableAsItsLinesArrive) {
  PtyPair instrument;
  MapPort("COM7", instrument.path());
  CTEVRAView* view = app_.View();
  CommSettings settings = view->CopyCommSettings();
  settings.m_strPort = "COM7";
  settings.m_nTimeout = 0;
  view->StoreCommSettings(settings);
  auto send = [&](const std::string& bytes) {
    ASSERT_EQ(::write(instrument.master(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  };
  MenuItem("数据(&D)", "坐标点(&P)")->trigger();
  CPointsPanel* panel = app_.PointsPanel();
  QAbstractItemModel* table = panel->Table()->model();

  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  MenuItem("通讯(&C)", "下      载")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return answers.Done(); }, seconds(20), Pump));

  send("110001+000000S1 84..10+01000000 85..10+02000000 86..10+00050000 88..10+00001550\r\n");
  send("110002+000000P1 21.102+15000000 22.102+09500000 31..00+00123456 87..10+00001800\r\n");
  ASSERT_TRUE(WaitUntil([&] { return table->rowCount() == 2; }, seconds(20), Pump));
  EXPECT_EQ(LiveTransferCount(), 1);
  // Choosing a point while the download writes leaves the caret at the end.
  panel->SelectPoint(0);
  EXPECT_EQ(view->textCursor().position(), view->document()->characterCount() - 1);

  send("110003+000000P2 21.102+20000000 22.102+09000000 31..00+00010000 87..10+00001550\r\n");
  ASSERT_TRUE(WaitUntil([&] { return table->rowCount() == 3; }, seconds(20), Pump));
  EXPECT_EQ(LiveTransferCount(), 1);

  send("110004+000000C1 81..10+01100000 82..10+02100000 83..10+00051000\r\n\x1A");
  ASSERT_TRUE(WaitUntil([&] { return LiveTransferCount() == 0; }, seconds(20), Pump));
  ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(20), Pump));
  ASSERT_EQ(panel->Points().size(), 4u);
  EXPECT_EQ(panel->Points()[3].name, "C1");
  EXPECT_EQ(table->index(3, points::PointTableModel::kName).data().toString(), "C1");
}

// Keys typed while a reading of the older text still runs: the export waits for a
// reading of the text as typed, and the typed point is in the file.
TEST_F(PointsWindowTest, ExportTakesTheTextAsItIsWhenTheCommandRuns) {
  MenuItem("数据(&D)", "坐标点(&P)")->trigger();
  CPointsPanel* panel = app_.PointsPanel();
  CTEVRAView* view = app_.View();
  // The reading that showing the panel started is over, so that Refresh starts one.
  ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(10), Pump));
  std::string text;  // 0.8 MB, within the pane's limit
  for (int i = 0; i < 30000; ++i) text += "P" + std::to_string(i) + ",,100.000,200.000,1.000\r\n";
  view->SetWholeText(text);
  panel->Refresh();  // reads the text without the new point, on a thread of its own
  // Typed at the end, with no event handled in between, so the reading still runs.
  view->moveCursor(QTextCursor::End);
  view->insertPlainText("NEW9,,1.000,2.000,3.000");
  ASSERT_FALSE(panel->IsCurrent());

  const auto out = config_.dir() / "typed.csv";
  ModalAnswerer answers;
  answers.ChooseFile(Q(out));
  app_.MainFrame()->GetAction(ID_DATA_EXPORT)->trigger();
  ASSERT_TRUE(answers.Done());
  const std::string written = ReadFile(out);

  EXPECT_NE(written.find("P29999"), std::string::npos);
  EXPECT_NE(written.find("NEW9"), std::string::npos);
}

// The status bar names the grid position under the pointer while it is over the plan,
// worked from the plan's own frame: where two points are drawn gives its scale, and one
// of them its place.
TEST_F(PointsWindowTest, StatusBarShowsThePointersPositionOverThePlan) {
  MenuItem("数据(&D)", "坐标点(&P)")->trigger();
  CMainFrame* frame = app_.MainFrame();
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  CPointsPanel* panel = app_.PointsPanel();
  points::PlanWidget* plan = panel->Plan();
  QLabel* pane = frame->PointerPane();
  EXPECT_EQ(pane->accessibleName(), "指针坐标");
  ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(10), Pump));
  // Over a plan without points there is no grid to name.
  const QPoint resting(20, 20);
  QTest::mouseMove(plan, resting);
  EXPECT_FALSE(pane->isVisible());

  // The points arrive while the pointer rests on the plan, and then it moves.
  app_.View()->SetWholeText("A,,500100.000,3001200.000,\r\nB,,500300.000,3001300.000,\r\n");
  ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent() && panel->Points().size() == 2; },
                        seconds(10), Pump));
  const QPointF a = plan->ScreenPos(0), b = plan->ScreenPos(1);
  const double scale = (b.x() - a.x()) / 200;  // pixels a metre: B is 200 m east of A
  ASSERT_GT(scale, 0);
  const QRegularExpression position(R"(^E (\d+\.\d{3})  N (\d+\.\d{3})$)");
  for (QPoint at : {resting, a.toPoint() + QPoint(3, -2), ((a + b) / 2).toPoint()}) {
    if (at != resting) QTest::mouseMove(plan, at);
    const QRegularExpressionMatch shown = position.match(pane->text());
    ASSERT_TRUE(shown.hasMatch()) << pane->text().toStdString();
    // A pixel to the right is 1 / scale metres east of A, a pixel down as far south;
    // the text rounds to the millimetre.
    EXPECT_NEAR(shown.captured(1).toDouble(), 500100 + (at.x() - a.x()) / scale, 0.0006);
    EXPECT_NEAR(shown.captured(2).toDouble(), 3001200 - (at.y() - a.y()) / scale, 0.0006);
    EXPECT_TRUE(pane->isVisible());
  }
  // With a coordinate system the latitude and longitude follow, to 1e-5° (a metre or so)
  // of A's, as the pointer rests within a pixel of it:
  //   echo "3001200 500100" | cs2cs -f %.9f EPSG:4549 EPSG:4326
  //   27.122465305	120.001008602 0.000000000
  panel->SetCrs(geo::Crs::Create("EPSG:4549", nullptr));
  ASSERT_TRUE(WaitUntil([&] { return panel->IsCurrent(); }, seconds(10), Pump));
  const QPoint atA = plan->ScreenPos(0).toPoint();
  QTest::mouseMove(plan, atA + QPoint(1, 0));
  QTest::mouseMove(plan, atA);
  const QRegularExpression withDegrees(
      R"(^E \d+\.\d{3}  N \d+\.\d{3}  纬度 (\d+\.\d{7})  经度 (\d+\.\d{7})$)");
  const QRegularExpressionMatch degrees = withDegrees.match(pane->text());
  ASSERT_TRUE(degrees.hasMatch()) << pane->text().toStdString();
  EXPECT_NEAR(degrees.captured(1).toDouble(), 27.122465305, 1e-5);
  EXPECT_NEAR(degrees.captured(2).toDouble(), 120.001008602, 1e-5);
  panel->SetCrs(std::nullopt);

  // Leaving the plan clears it, and the message pane beside it is left as it was.
  const QString message = frame->MessageText();
  QTest::mouseMove(panel->Table()->viewport(), QPoint(5, 5));
  EXPECT_FALSE(pane->isVisible());
  EXPECT_TRUE(pane->text().isEmpty());
  EXPECT_EQ(frame->MessageText(), message);
}

}  // namespace
}  // namespace tevra::test
