// 数据 → 坐标转换: a site grid fitted onto control points in the window, applied to the
// panel, kept through a download and ended by its button and by another document.
#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "app/site_fit_dialog.h"
#include "geo/site_fit.h"
#include "modal_answerer.h"
#include "settings/comm_settings.h"
#include "shell_fixture.h"
#include "support/port_map.h"
#include "support/pty_pair.h"
#include "support/wait_until.h"
#include "transfer/worker_lifetime.h"
#include "view/points/points_panel.h"

namespace tevra::test {
namespace {

using std::chrono::seconds;

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

// The site grid: four control points C1..C4 and a detail point X1 (GSI-8 coordinate
// records, metres to the millimetre; heights 50, 51, 49, 50.5, 50).
const std::string kSiteLines =
    "110001+000000C1 81..10+01000000 82..10+01000000 83..10+00050000\r\n"
    "110002+000000C2 81..10+01200000 82..10+01000000 83..10+00051000\r\n"
    "110003+000000C3 81..10+01200000 82..10+01250000 83..10+00049000\r\n"
    "110004+000000C4 81..10+01000000 82..10+01250000 83..10+00050500\r\n"
    "110005+000000X1 81..10+01100000 82..10+01100000 83..10+00050000\r\n";

// The same points on the national grid by dE 500000, dN 3400000, theta = atan2(0.6, 0.8)
// (36°52'11.63"), m = 1.00001 (10 ppm), heights 10 higher; worked by hand with
// m cos t = 0.800008, m sin t = 0.600006:
//   E' = 500000 + 0.800008 E - 0.600006 N,  N' = 3400000 + 0.600006 E + 0.800008 N
//   C1 (1000, 1000) -> 500200.0020, 3401400.0140     C2 (1200, 1000) -> 500360.0036, 3401520.0152
//   C3 (1200, 1250) -> 500210.0021, 3401720.0172     C4 (1000, 1250) -> 500050.0005, 3401600.0160
//   X1 (1100, 1100) -> 500220.0022, 3401540.0154
// C4's easting in the control file is 5 cm off (500050.0505), so that it spoils the fit
// until it is left out.
const std::string kControl =
    "name,code,kind,E,N,H,line\r\n"
    "C1,,PT,500200.0020,3401400.0140,60.0000,2\r\n"
    "C2,,PT,500360.0036,3401520.0152,61.0000,3\r\n"
    "C3,,PT,500210.0021,3401720.0172,59.0000,4\r\n"
    "C4,,PT,500050.0505,3401600.0160,60.5000,5\r\n";

constexpr double kGridE = 500220.0022, kGridN = 3401540.0154;

class SiteFitWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(app_.InitInstance({}));
    WriteFile(local_, kSiteLines);
    WriteFile(control_, kControl);
    ASSERT_TRUE(app_.OpenDocumentFile(Q(local_)));
    panel_ = app_.PointsPanel();
    app_.OnDataPoints();
    ASSERT_TRUE(WaitForX1(1100, 1100));
  }
  QAction* SiteFitItem() {
    for (QAction* menu : app_.MainFrame()->menuBar()->actions()) {
      if (menu->text() != "数据(&D)") continue;
      for (QAction* item : menu->menu()->actions())
        if (item->text() == "坐标转换(&T)...") return item;
    }
    return nullptr;
  }
  // X1, the panel's fifth point, shown at (e, n) to 0.1 mm.
  bool WaitForX1(double e, double n) {
    return WaitUntil(
        [&] {
          const auto& points = panel_->Points();
          return panel_->IsCurrent() && points.size() == 5 && std::fabs(points[4].e - e) < 1e-4 &&
                 std::fabs(points[4].n - n) < 1e-4;
        },
        seconds(20), Pump);
  }
  // Opens the dialog and chooses the control file, then hands the dialog to check.
  // The check may bring up windows of its own: more adds the steps that answer them.
  void RunDialog(ModalAnswerer& answers, std::function<void(CSiteFitDialog*)> check,
                 std::function<void()> more = {}) {
    answers.Fill<CSiteFitDialog>([](CSiteFitDialog* dialog) {
      QTimer::singleShot(0, dialog->ChooseButton(), &QPushButton::click);
    });
    answers.ChooseFile(Q(control_));
    // A check that fails half-way leaves the dialog open: it is closed here then.
    // The file dialog's end lets this step in before the file has been read (the dialog's
    // exec returns only once this step has): the check waits on a timer of its own.
    answers.Fill<CSiteFitDialog>([check](CSiteFitDialog* dialog) {
      auto* wait = new QTimer(dialog);
      QObject::connect(wait, &QTimer::timeout, dialog, [dialog, wait, check] {
        if (dialog->Table()->rowCount() == 0) return;
        wait->stop();
        check(dialog);
        if (dialog->isVisible()) dialog->reject();  // a check that failed half-way
      });
      wait->start(5);
    });
    if (more) more();
    SiteFitItem()->trigger();
  }

  TempConfig config_;
  CTEVRAApp app_;
  std::filesystem::path local_ = config_.dir() / "site.gsi";
  std::filesystem::path control_ = config_.dir() / "control.csv";
  CPointsPanel* panel_ = nullptr;
};

void SetUsed(CSiteFitDialog* dialog, int row, bool used) {
  dialog->Table()->item(row, 0)->setCheckState(used ? Qt::Checked : Qt::Unchecked);
}

TEST_F(SiteFitWindowTest, TheFitIsAppliedShownInTheHeadingAndEnded) {
  ASSERT_NE(SiteFitItem(), nullptr);
  EXPECT_FALSE(SiteFitItem()->statusTip().isEmpty());
  std::optional<geo::SiteFit> fitted;
  ModalAnswerer answers;
  RunDialog(answers, [&](CSiteFitDialog* dialog) {
    ASSERT_EQ(dialog->Table()->rowCount(), 4)  // X1 is not a control point
        << dialog->Message()->text().toStdString();
    EXPECT_EQ(dialog->Table()->item(3, 0)->text(), "C4");
    ASSERT_TRUE(dialog->Fit());
    EXPECT_GT(dialog->Fit()->rms, 0.01);  // C4 spoils it
    // Left out, C4 no longer moves the fit, which gives back the parameters exactly; its
    // residual is then the 5 cm it is off, over the tolerance.
    SetUsed(dialog, 3, false);
    ASSERT_TRUE(dialog->Fit());
    const geo::SiteParameters& p = dialog->Fit()->parameters;
    EXPECT_NEAR(p.de, 500000, 1e-4);
    EXPECT_NEAR(p.dn, 3400000, 1e-4);
    EXPECT_NEAR(p.theta, std::atan2(0.6, 0.8), 1e-10);
    EXPECT_NEAR(p.m, 1.00001, 1e-10);
    EXPECT_EQ(p.heights, geo::HeightMode::Shift);
    EXPECT_NEAR(p.ha, 10, 1e-4);
    EXPECT_EQ(dialog->Table()->item(3, 1)->text(), "0.0500");
    EXPECT_EQ(dialog->Table()->item(3, 5)->text(), "*");
    EXPECT_EQ(dialog->Table()->item(0, 5)->text(), "");
    const QString shown = dialog->Parameters()->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("θ = 36°52'11.63\""))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("m = 10.000 ppm"))) << shown.toStdString();
    // Two points: nothing checks them. One: no fit, and nothing to apply.
    SetUsed(dialog, 2, false);
    EXPECT_TRUE(dialog->Message()->text().contains(QStringLiteral("没有多余的点检核")));
    SetUsed(dialog, 1, false);
    EXPECT_FALSE(dialog->Fit());
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
    EXPECT_TRUE(dialog->Message()->text().contains(QStringLiteral("至少需要两个")));
    SetUsed(dialog, 1, true);
    SetUsed(dialog, 2, true);
    fitted = dialog->Fit();
    dialog->ApplyButton()->click();
  });
  ASSERT_TRUE(answers.Done());
  ASSERT_TRUE(fitted);
  ASSERT_TRUE(WaitForX1(kGridE, kGridN));
  EXPECT_NEAR(*panel_->Points()[4].h, 60, 1e-4);
  EXPECT_EQ(app_.View()->GetWholeText(), kSiteLines);  // the editor's text is as it was
  EXPECT_TRUE(panel_->SiteLabel()->isVisible());
  EXPECT_EQ(panel_->SiteLabel()->text(),
            QStringLiteral("坐标转换：control.csv（3 点，RMS 0.000）"));
  EXPECT_EQ(panel_->EndSiteButton()->accessibleName(), QStringLiteral("结束坐标转换"));

  // A second fit while the first is in use starts from the points as read, not from the
  // grid values the panel shows.
  ModalAnswerer again;
  RunDialog(again, [](CSiteFitDialog* dialog) {
    SetUsed(dialog, 3, false);
    ASSERT_TRUE(dialog->Fit());
    EXPECT_NEAR(dialog->Fit()->parameters.de, 500000, 1e-4);
    EXPECT_NEAR(dialog->Fit()->parameters.m, 1.00001, 1e-10);
    dialog->reject();
  });
  ASSERT_TRUE(again.Done());

  panel_->EndSiteButton()->click();
  ASSERT_TRUE(WaitForX1(1100, 1100));
  EXPECT_NEAR(*panel_->Points()[4].h, 50, 1e-4);
  EXPECT_FALSE(panel_->SiteLabel()->isVisible());
  EXPECT_FALSE(panel_->EndSiteButton()->isVisible());

  // 打开 and 新建 each end it: another document is another site's data.
  panel_->SetSite(fitted->parameters, QStringLiteral("control.csv"));
  ASSERT_TRUE(WaitForX1(kGridE, kGridN));
  ASSERT_TRUE(app_.OpenDocumentFile(Q(local_)));
  EXPECT_FALSE(panel_->Site());
  ASSERT_TRUE(WaitForX1(1100, 1100));
  panel_->SetSite(fitted->parameters, QStringLiteral("control.csv"));
  ASSERT_TRUE(WaitForX1(kGridE, kGridN));
  app_.OnFileNew();
  EXPECT_FALSE(panel_->Site());
  EXPECT_FALSE(panel_->SiteLabel()->isVisible());
}

// A download into the same document is more of the same site: the instrument sends the
// site's points again and the panel shows them on the grid.
// The parameters saved by the dialog's button read back as tevra-survey --transform reads
// them.
TEST_F(SiteFitWindowTest, ADownloadKeepsTheTransformation) {
  const auto saved = config_.dir() / "site.txt";
  ModalAnswerer answers;
  RunDialog(
      answers,
      [](CSiteFitDialog* dialog) {
        SetUsed(dialog, 3, false);
        dialog->SaveButton()->click();
        dialog->ApplyButton()->click();
      },
      [&] { answers.ChooseFile(Q(saved)); });
  ASSERT_TRUE(answers.Done());
  ASSERT_TRUE(WaitForX1(kGridE, kGridN));
  std::string error;
  const auto read = geo::ReadSiteParameters(ReadFile(saved), &error);
  ASSERT_TRUE(read) << error;
  EXPECT_NEAR(read->de, 500000, 1e-4);
  EXPECT_NEAR(read->m, 1.00001, 1e-10);

  PtyPair instrument;
  MapPort("COM7", instrument.path());
  CTEVRAView* view = app_.View();
  CommSettings settings = view->CopyCommSettings();
  settings.m_strPort = "COM7";
  settings.m_nTimeout = 0;
  view->StoreCommSettings(settings);
  ModalAnswerer prompt;
  prompt.PressButton(QMessageBox::Ok);
  view->OnCommDownload();
  ASSERT_TRUE(WaitUntil([&] { return prompt.Done(); }, seconds(20), Pump));
  const std::string sent = kSiteLines + "\x1A";
  ASSERT_EQ(::write(instrument.master(), sent.data(), sent.size()),
            static_cast<ssize_t>(sent.size()));
  ASSERT_TRUE(WaitUntil([&] { return LiveTransferCount() == 0; }, seconds(20), Pump));
  EXPECT_EQ(view->GetWholeText(), kSiteLines);
  ASSERT_TRUE(WaitForX1(kGridE, kGridN));
  EXPECT_TRUE(panel_->Site());
  EXPECT_TRUE(panel_->SiteLabel()->isVisible());
}

}  // namespace
}  // namespace tevra::test
