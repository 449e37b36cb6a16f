// The raw capture of a download made through the main window from tevra-station, and
// `tevra --captures` listing it.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>

#include "modal_answerer.h"
#include "settings/comm_settings.h"
#include "shell_fixture.h"
#include "support/wait_until.h"
#include "tools/station_process.h"
#include "transfer/capture/capture_folder.h"
#include "transfer/worker_lifetime.h"

namespace tevra::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using namespace std::string_literals;

// Handles pending events for at most 5 ms; WaitUntil calls it between checks so the transfer's
// signals reach the window while the test waits.
void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

// config_ is declared before app_, so the temporary configuration is built before the application
// and outlives it.
class CaptureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(app_.InitInstance({}));
    view_ = app_.View();
  }

  // The station sends `file` framed with CR LF and an end mark; the download runs
  // through the menu to its end.
  void DownloadFromStation(const std::string& file) {
    // The file is written with LF line ends; the station turns them into CR LF on the wire.
    WriteFile(config_.dir() / "points.txt", file);
    StationProcess station({"--com", "4", "send", (config_.dir() / "points.txt").string(),
                            "--line-end", "crlf", "--end-mark", "--now"});
    stationPath_ = station.Path();
    ASSERT_FALSE(stationPath_.empty());
    // The download must not start until port 4 maps to this station's device, or it would open a
    // port nothing sends on.
    ASSERT_TRUE(WaitUntil([&] { return PortMapValue(4) == stationPath_; }));
    // The settings are copied, changed and stored back, so the view's other communication settings
    // stay as they were.
    CommSettings settings = view_->CopyCommSettings();
    settings.m_strPort = "COM4";
    settings.m_nTimeout = 5;
    view_->StoreCommSettings(settings);

    // Answers the message box the download raises with Ok, so the modal loop does not block the
    // test.
    ModalAnswerer answers;
    answers.PressButton(QMessageBox::Ok);
    QAction* download = nullptr;
    // The item is found by its displayed text; if either text changes, download stays null and the
    // assert below stops the test.
    for (QAction* menu : app_.MainFrame()->menuBar()->actions())
      if (menu->text() == QStringLiteral("通讯(&C)"))
        for (QAction* item : menu->menu()->actions())
          if (item->text() == QStringLiteral("下      载")) download = item;
    ASSERT_NE(download, nullptr);
    download->trigger();
    // Waits up to 20 s for every transfer worker to end, pumping events so the download can
    // finish.
    ASSERT_TRUE(WaitUntil([] { return LiveTransferCount() == 0; }, seconds(20), Pump));
    EXPECT_EQ(station.WaitForExit(), 0);
  }

  // `tevra --captures` as a user runs it, without a display.
  QStringList ListedCaptures() {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With every display variable removed, the listing must work headless; XDG_STATE_HOME points
    // it at this test's capture folder.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("XDG_STATE_HOME", Q(config_.stateDir()));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TEVRA_EXE), {QStringLiteral("--captures")});
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // Empty parts are skipped, so the output's final LF adds no empty entry.
    return QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }

  TempConfig config_;
  CTEVRAApp app_;
  CTEVRAView* view_ = nullptr;
  std::string stationPath_;
};

TEST_F(CaptureWindowTest, TheCaptureHoldsExactlyTheBytesTheStationSent) {
  // An LF inside a line, a zero byte and code page 936 text: the pane shows them its
  // own way, the capture keeps them as sent.
  DownloadFromStation("P1,4500012.345,510023.456\nP2,\xD6\xD0\xCE\xC4\nA\rB\x00Z\n"s);
  // Each LF became CR LF, the lone CR stayed, and the end mark came last: 27 + 9 + 7 + 1 = 44
  // bytes, the report's bytes=44.
  const std::string sent = "P1,4500012.345,510023.456\r\nP2,\xD6\xD0\xCE\xC4\r\nA\rB\x00Z\r\n\x1A"s;
  // The pane shows the lone CR as a line break and leaves out the end mark.
  EXPECT_EQ(view_->GetWholeText(),
            "P1,4500012.345,510023.456\r\nP2,\xD6\xD0\xCE\xC4\r\nA\r\nB\x00Z\r\n"s);

  const fs::path folder = config_.captureFolder();
  const auto stems = CaptureStems(folder);
  ASSERT_EQ(stems.size(), 1u);
  const fs::path raw = folder / (stems[0] + ".raw");
  const std::string captured = ReadFile(raw);
  EXPECT_EQ(captured, sent);
  const std::string report = ReadFile(folder / (stems[0] + ".txt"));
  // The report's first line holds a start time that changes per run, so only the part from port=
  // on is compared whole.
  const std::size_t body = report.find("\nport=");
  ASSERT_NE(body, std::string::npos) << report;
  EXPECT_EQ(report.substr(body + 1),
            "port=COM4\n"
            "device=" +
                stationPath_ +
                "\n"
                "settings=9600 8N1 XonXoff\n"
                "bytes=44\n"
                "captured=44\n"
                "capped=no\n"
                "lines=4\n"
                "lines_left_out=0\n"
                "left_out=0\n"
                "ending=endmark\n"
                "frame=-\n"
                "parity=-\n"
                "overrun=-\n"
                "break=-\n"
                "sha256=9b9bacbd39b6703599dbede15d98ed20787de6f72ae6e3551e0a1bc088a9c9b3\n");
  // A stem is 15 characters of date and time, YYYYMMDD, a separator, HHMMSS, then the port.
  EXPECT_EQ(stems[0].substr(15), "-COM4");
  // start=YYYY-MM-DDTHH:MM:SS+hh:mm, the same local time as the name.
  const std::string start = report.substr(6, 25);
  // Of the 25 characters, the first 19 are the date and time and the last 6 the offset.
  EXPECT_EQ(report.substr(0, 6), "start=");
  EXPECT_EQ(start.substr(0, 19), stems[0].substr(0, 4) + "-" + stems[0].substr(4, 2) + "-" +
                                     stems[0].substr(6, 2) + "T" + stems[0].substr(9, 2) + ":" +
                                     stems[0].substr(11, 2) + ":" + stems[0].substr(13, 2));

  const QStringList lines = ListedCaptures();
  ASSERT_EQ(lines.size(), 1);
  // One tab-separated line per capture: start, port, bytes, lines, ending, the four error fields
  // joined by '/', hash and raw path.
  EXPECT_EQ(lines[0].split('\t'),
            QStringList({QString::fromStdString(start), "COM4", "44", "4", "endmark", "-/-/-/-",
                         "9b9bacbd39b6703599dbede15d98ed20787de6f72ae6e3551e0a1bc088a9c9b3",
                         Q(raw)}));
}

TEST_F(CaptureWindowTest, ACaptureFolderThatCannotBeMadeLeavesTheDownloadWhole) {
  // Where the program's state folder should be, a file stands in the way.
  WriteFile(config_.stateDir(), "not a folder");
  DownloadFromStation("P1,1.0\nP2,2.0\n");
  EXPECT_EQ(view_->GetWholeText(), "P1,1.0\r\nP2,2.0\r\n");
  // A failed capture must leave the downloaded text in place and the view editable.
  EXPECT_FALSE(view_->isReadOnly());
  EXPECT_TRUE(ListedCaptures().isEmpty());
}

}  // namespace
}  // namespace tevra::test
