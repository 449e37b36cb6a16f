// The communication commands as a user gives them: from the main window's menu, with
// real message boxes answered on the screen, against tevra-station entered in the port
// map as a COM port.
#include <chrono>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "modal_answerer.h"
#include "settings/comm_settings.h"
#include "shell_fixture.h"
#include "support/port_map.h"
#include "support/pty_pair.h"
#include "support/wait_until.h"
#include "tools/station_process.h"
#include "transfer/transfer_texts.h"
#include "transfer/worker_lifetime.h"

namespace tevra::test {
namespace {

using std::chrono::seconds;
using namespace std::string_literals;

QAction* CommMenuItem(CMainFrame* frame, const QString& text) {
  for (QAction* menu : frame->menuBar()->actions()) {
    if (menu->text() != QStringLiteral("通讯(&C)")) continue;
    for (QAction* item : menu->menu()->actions())
      if (item->text() == text) return item;
  }
  return nullptr;
}

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

bool WaitForWorkersToEnd() {
  return WaitUntil([] { return LiveTransferCount() == 0; }, seconds(20), Pump);
}

class CommWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(app_.InitInstance({}));
    view_ = app_.View();
  }
  // The station's COM number as the port, the rest as a user leaves it.
  void UsePort(unsigned com) {
    CommSettings settings = view_->CopyCommSettings();
    settings.m_strPort = "COM" + std::to_string(com);
    settings.m_nTimeout = 5;
    view_->StoreCommSettings(settings);
  }
  // Starts the station and waits until it can be reached as COMn.
  static void AwaitStation(StationProcess& station, unsigned com) {
    const std::string path = station.Path();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(WaitUntil([&] { return PortMapValue(com) == path; }));
  }

  TempConfig config_;
  CTEVRAApp app_;
  CTEVRAView* view_ = nullptr;
};

TEST_F(CommWindowTest, TypicalDownloadFillsThePaneFromTheStation) {
  WriteFile(config_.dir() / "points.txt", "P1,4500012.345,510023.456,102.100\nP2,\xD6\xD0\xCE\xC4\n\nP4\n");
  StationProcess station({"--com", "5", "send", (config_.dir() / "points.txt").string(),
                          "--line-end", "crlf", "--end-mark", "--now"});
  AwaitStation(station, 5);
  UsePort(5);
  view_->insertPlainText(QStringLiteral("earlier text"));

  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Yes);
  answers.PressButton(QMessageBox::Ok);
  QAction* download = CommMenuItem(app_.MainFrame(), QStringLiteral("下      载"));
  ASSERT_NE(download, nullptr);
  download->trigger();
  ASSERT_TRUE(WaitForWorkersToEnd());

  EXPECT_EQ(answers.Texts(), QStringList({texts::kTextNotSaved, texts::kDownloadPrompt}));
  EXPECT_EQ(view_->GetWholeText(), "P1,4500012.345,510023.456,102.100\r\nP2,\xD6\xD0\xCE\xC4\r\n\r\nP4\r\n");
  EXPECT_FALSE(view_->isReadOnly());
  EXPECT_TRUE(app_.Document()->IsModified());
  // The station saw the port closed after the end mark.
  EXPECT_EQ(station.WaitForExit(), 0);
}

// The second download cannot have the port; it must not take the first one's lines with
// it either, and the first goes on appending where it was.
TEST_F(CommWindowTest, ASecondDownloadLeavesTheRunningOneAndItsLinesAlone) {
  PtyPair instrument;
  MapPort("COM7", instrument.path());
  UsePort(7);
  auto send = [&](const std::string& bytes) {
    ASSERT_EQ(::write(instrument.master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };
  QAction* download = CommMenuItem(app_.MainFrame(), QStringLiteral("下      载"));
  ASSERT_NE(download, nullptr);

  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  download->trigger();
  ASSERT_TRUE(WaitUntil([&] { return answers.Done(); }, seconds(20), Pump));
  send("P1\r\n");
  ASSERT_TRUE(WaitUntil([&] { return view_->GetWholeText() == "P1\r\n"; }, seconds(20), Pump));

  answers.PressButton(QMessageBox::Yes);
  answers.PressButton(QMessageBox::Ok);
  download->trigger();
  ASSERT_TRUE(WaitUntil([&] { return answers.Done() && LiveTransferCount() == 1; }, seconds(20), Pump));
  EXPECT_EQ(answers.Texts(), QStringList({texts::kDownloadPrompt, texts::kTextNotSaved, "无法创建通讯口!"}));
  EXPECT_EQ(view_->GetWholeText(), "P1\r\n");
  EXPECT_TRUE(view_->isReadOnly());

  send("P2\r\n\x1A");
  ASSERT_TRUE(WaitForWorkersToEnd());
  EXPECT_EQ(view_->GetWholeText(), "P1\r\nP2\r\n");
  EXPECT_FALSE(view_->isReadOnly());
}

TEST_F(CommWindowTest, TypicalUploadSendsTheWireFormatAndKeepsTheSnapshot) {
  const auto out = config_.dir() / "received.bin";
  StationProcess station({"--com", "6", "receive", out.string(), "--silence", "10"});
  AwaitStation(station, 6);
  UsePort(6);
  const std::string text = "P1,1.0\r\n\xD6\xD0\r\n\r\nP3";
  view_->SetWholeText(text);
  view_->m_strSendText = "snapshot of an earlier upload";
  QAction* upload = CommMenuItem(app_.MainFrame(), QStringLiteral("上      传"));
  ASSERT_NE(upload, nullptr);

  {
    ModalAnswerer answers;
    answers.PressButton(QMessageBox::No);
    upload->trigger();
    EXPECT_EQ(answers.Texts(), QStringList({texts::kTextNotSaved}));
    EXPECT_EQ(LiveTransferCount(), 0u);
    EXPECT_EQ(view_->m_strSendText, "snapshot of an earlier upload");
  }
  {
    ModalAnswerer answers;
    answers.PressButton(QMessageBox::Yes);
    answers.PressButton(QMessageBox::Ok);
    answers.PressButton(QMessageBox::Ok);
    upload->trigger();
    EXPECT_EQ(view_->m_strSendText, text);
    ASSERT_TRUE(WaitForWorkersToEnd());
    EXPECT_EQ(answers.Texts(),
              QStringList({texts::kTextNotSaved, texts::kUploadPrompt, texts::kCommFinished}));
  }
  // The station stops once the port is closed; it recorded every byte that went out.
  EXPECT_EQ(station.WaitForExit(), 0);
  EXPECT_EQ(ReadFile(out), "P1,1.0\r\r\n\xD6\xD0\r\r\n\r\r\nP3\r\n");
  // The whole text stands selected, the pane stays writable.
  EXPECT_EQ(view_->textCursor().selectedText().size(), view_->document()->characterCount() - 1);
  EXPECT_FALSE(view_->isReadOnly());
}

// A download that held a zero byte, saved and opened again, goes back to the instrument
// as it stands.
TEST_F(CommWindowTest, AnOpenedFileWithZeroBytesUploadsAsItStands) {
  const auto file = config_.dir() / "with zero.txt";
  WriteFile(file, "P1\0X\r\n\0P2\0Y"s);
  ASSERT_TRUE(app_.OpenDocumentFile(Q(file)));
  const auto out = config_.dir() / "received.bin";
  StationProcess station({"--com", "6", "receive", out.string(), "--silence", "10"});
  AwaitStation(station, 6);
  UsePort(6);

  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  answers.PressButton(QMessageBox::Ok);
  CommMenuItem(app_.MainFrame(), QStringLiteral("上      传"))->trigger();
  ASSERT_TRUE(WaitForWorkersToEnd());
  EXPECT_EQ(answers.Texts(), QStringList({texts::kUploadPrompt, texts::kCommFinished}));
  EXPECT_EQ(station.WaitForExit(), 0);
  EXPECT_EQ(ReadFile(out), "P1\0X\r\r\n\0P2\0Y\r\n"s);
}

TEST_F(CommWindowTest, SettingsCommandStoresTheViewsSettingsWhicheverButtonClosesIt) {
  UsePort(9);
  ModalAnswerer answers;
  answers.Reject();
  QAction* settings = CommMenuItem(app_.MainFrame(), QStringLiteral("通讯参数"));
  ASSERT_NE(settings, nullptr);
  settings->trigger();
  EXPECT_TRUE(answers.Done());
  CommSettings stored;
  stored.LoadCommSettings();
  EXPECT_EQ(stored.m_strPort, "COM9");
  EXPECT_EQ(stored, view_->CopyCommSettings());
}

}  // namespace
}  // namespace tevra::test
