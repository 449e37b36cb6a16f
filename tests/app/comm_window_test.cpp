// The communication commands as a user gives them: from the main window's menu, with
// real message boxes answered on the screen, against tevra-station entered in the port
// map as a COM port.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "app/resource_ids.h"
#include "modal_answerer.h"
#include "platform/comm/comm_seams.h"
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

  CMainFrame* Frame() const { return app_.MainFrame(); }
  QString Message() const { return Frame()->MessageText(); }
  // On failure, seen_ holds every message shown meanwhile.
  bool WaitForMessage(const QRegularExpression& pattern) {
    seen_.clear();
    return WaitUntil(
        [&] {
          if (seen_.isEmpty() || seen_.last() != Message()) seen_.append(Message());
          return pattern.match(Message()).hasMatch();
        },
        seconds(10), Pump);
  }
  std::string Seen() const { return seen_.join(QStringLiteral(" | ")).toStdString(); }
  // Esc as the user presses it: to the main window, which must be the active one.
  void PressEsc() {
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QTest::keyClick(Frame(), Qt::Key_Escape);
  }
  void Trigger(const char* item) {
    QAction* action = CommMenuItem(Frame(), QString::fromUtf8(item));
    ASSERT_NE(action, nullptr);
    action->trigger();
  }

  TempConfig config_;
  CTEVRAApp app_;
  CTEVRAView* view_ = nullptr;
  QStringList seen_;
};

// Three lines from the station, then each way a download can end: what the status
// bar, the pane, the boxes and the port show afterwards.
struct DownloadEndingCase {
  const char* name;
  bool endMark;
  int timeout;
  enum { kWait, kKillStation, kStopButton, kEsc } action;
  QStringList boxes;
  const char* summary;
};

const DownloadEndingCase kDownloadEndings[] = {
    {"EndMark",
     true,
     0,
     DownloadEndingCase::kWait,
     {texts::kDownloadPrompt},
     "下载结束 (结束标志): 3 行, 19 字节"},
    {"TimeOut",
     false,
     1,
     DownloadEndingCase::kWait,
     {texts::kDownloadPrompt, texts::kCommTimedOut},
     "下载结束 (超时): 3 行, 18 字节"},
    {"HangUp",
     false,
     0,
     DownloadEndingCase::kKillStation,
     {texts::kDownloadPrompt, texts::kCommFailed},
     "下载结束 (失败): 3 行, 18 字节"},
    {"StopButton",
     false,
     0,
     DownloadEndingCase::kStopButton,
     {texts::kDownloadPrompt},
     "下载结束 (已停止): 3 行, 18 字节"},
    {"Esc",
     false,
     0,
     DownloadEndingCase::kEsc,
     {texts::kDownloadPrompt},
     "下载结束 (已停止): 3 行, 18 字节"},
};

class DownloadEndings : public CommWindowTest,
                        public ::testing::WithParamInterface<DownloadEndingCase> {};

TEST_P(DownloadEndings, SummaryPaneBoxesAndPort) {
  const DownloadEndingCase& c = GetParam();
  WriteFile(config_.dir() / "points.txt", "P1,1\nP2,2\nP3,3\n");
  std::vector<std::string> args = {"--com", "5", "send", (config_.dir() / "points.txt").string(),
                                   "--now"};
  if (c.endMark) args.push_back("--end-mark");
  StationProcess station(args);
  AwaitStation(station, 5);
  UsePort(5);
  CommSettings settings = view_->CopyCommSettings();
  settings.m_nTimeout = c.timeout;
  view_->StoreCommSettings(settings);

  ModalAnswerer answers;
  for (int i = 0; i < c.boxes.size(); ++i) answers.PressButton(QMessageBox::Ok);
  Trigger("下      载");
  if (c.action != DownloadEndingCase::kWait) {
    // Running: the counts so far, and the way to stop it.
    ASSERT_TRUE(
        WaitForMessage(QRegularExpression(QStringLiteral("^下载中: 3 行, 18 字节, 0:0\\d$"))))
        << Message().toStdString();
    EXPECT_TRUE(Frame()->StopButton()->isVisible());
    switch (c.action) {
      case DownloadEndingCase::kKillStation:
        station.Signal(SIGKILL);
        break;
      case DownloadEndingCase::kStopButton:
        QTest::mouseClick(Frame()->StopButton(), Qt::LeftButton);
        break;
      case DownloadEndingCase::kEsc:
        PressEsc();
        break;
      case DownloadEndingCase::kWait:
        break;
    }
  }
  ASSERT_TRUE(WaitForWorkersToEnd());

  EXPECT_EQ(Message(), QString::fromUtf8(c.summary));
  EXPECT_TRUE(Frame()->StopButton()->isHidden());
  EXPECT_EQ(view_->GetWholeText(), "P1,1\r\nP2,2\r\nP3,3\r\n");
  EXPECT_FALSE(view_->isReadOnly());
  EXPECT_EQ(answers.Texts(), c.boxes);
  // The station ends once the port is closed (unless it was killed).
  if (c.action != DownloadEndingCase::kKillStation) {
    EXPECT_EQ(station.WaitForExit(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DownloadEndings, ::testing::ValuesIn(kDownloadEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// Five lines a fifth of a second apart: the status bar counts them and estimates what
// is left; Esc ends the upload at once, without a box, after the lines that were out.
TEST_F(CommWindowTest, UploadShowsItsProgressAndStopsOnEsc) {
  const auto out = config_.dir() / "received.bin";
  StationProcess station({"--com", "6", "receive", out.string(), "--silence", "20"});
  AwaitStation(station, 6);
  UsePort(6);
  CommSettings settings = view_->CopyCommSettings();
  settings.m_nDelay = 300;
  view_->StoreCommSettings(settings);
  view_->SetWholeText("L1\r\nL2\r\nL3\r\nL4\r\nL5\r\n");

  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Yes);
  answers.PressButton(QMessageBox::Ok);
  // Should the stop not come, the finished upload's box is answered, and its text
  // fails the test instead of leaving it waiting.
  answers.PressButton(QMessageBox::Ok);
  Trigger("上      传");
  // 27 bytes at 9600 baud and five pauses of 0.3 s: two seconds at first.
  ASSERT_TRUE(
      WaitForMessage(QRegularExpression(QStringLiteral("^上传中: 第 [23]/5 行, 约剩 0:0[12]$"))))
      << Seen();
  EXPECT_TRUE(Frame()->StopButton()->isVisible());
  PressEsc();
  ASSERT_TRUE(WaitForWorkersToEnd());

  EXPECT_EQ(answers.Texts(), QStringList({texts::kTextNotSaved, texts::kUploadPrompt}));
  const QRegularExpressionMatch summary =
      QRegularExpression(QStringLiteral("^上传结束 \\(已停止\\): ([1-4]) 行, (\\d+) 字节$"))
          .match(Message());
  ASSERT_TRUE(summary.hasMatch()) << Message().toStdString();
  const int lines = summary.captured(1).toInt();
  EXPECT_EQ(summary.captured(2).toInt(), 5 * lines);
  EXPECT_TRUE(Frame()->StopButton()->isHidden());
  // The port was let go: the station saw it close and recorded the lines counted.
  EXPECT_EQ(station.WaitForExit(), 0);
  std::string wire;
  for (int i = 1; i <= lines; ++i) wire += "L" + std::to_string(i) + "\r\r\n";
  EXPECT_EQ(ReadFile(out), wire);
}

// An instrument that takes the first bytes of an upload and then no more. The port's
// output queue is played through the seam (a pseudo-terminal has none of its own): it
// holds what the instrument has not taken of the upload's bytes, as a UART's queue
// would when the line stops moving. The instrument can also be unplugged, after which
// the queue cannot be read.
class SlowInstrument {
 public:
  SlowInstrument(std::size_t uploadBytes, std::chrono::milliseconds stall)
      : uploadBytes_(uploadBytes) {
    win::SetOutputQueueSeam(
        [this] {
          std::lock_guard lock(mutex_);
          lastQueued_ = pty_.master() < 0 ? -1 : static_cast<int>(uploadBytes_ - taken_);
          return lastQueued_;
        },
        stall);
  }
  ~SlowInstrument() { win::SetOutputQueueSeam({}); }
  const std::string& path() const { return pty_.path(); }
  // Reads exactly count bytes, waiting for them; the event loop runs meanwhile.
  std::string Take(std::size_t count) {
    std::string taken;
    WaitUntil(
        [&] {
          char buffer[64];
          const std::size_t want = std::min(sizeof buffer, count - taken.size());
          pollfd p{pty_.master(), POLLIN, 0};
          if (want > 0 && ::poll(&p, 1, 0) == 1) {
            const ssize_t n = ::read(pty_.master(), buffer, want);
            if (n > 0) {
              taken.append(buffer, static_cast<std::size_t>(n));
              std::lock_guard lock(mutex_);
              taken_ += static_cast<std::size_t>(n);
            }
          }
          return taken.size() == count;
        },
        seconds(10), Pump);
    return taken;
  }
  // What the port's queue last read as.
  int LastQueued() const {
    std::lock_guard lock(mutex_);
    return lastQueued_;
  }
  void Unplug() {
    std::lock_guard lock(mutex_);
    pty_.CloseMaster();
  }

 private:
  mutable std::mutex mutex_;
  PtyPair pty_;
  const std::size_t uploadBytes_;
  std::size_t taken_ = 0;
  int lastQueued_ = -2;
};

// The instrument takes 7 of the upload's 14 bytes ("L1\r\r\nL2") and then no more,
// so the upload ends in its last drain: the stop and Esc end the drain, a line that
// makes no progress or is unplugged ends it as a failure. Each time the summary counts
// the 7 bytes and the one whole line that left the port, not what was only queued.
struct UploadCutShortCase {
  const char* name;
  enum { kStopButton, kEsc, kStall, kUnplug } action;
  std::chrono::milliseconds stall;
  QStringList boxes;
  const char* summary;
};

const UploadCutShortCase kUploadsCutShort[] = {
    {"StopButton",
     UploadCutShortCase::kStopButton,
     seconds(60),
     {texts::kTextNotSaved, texts::kUploadPrompt},
     "上传结束 (已停止): 1 行, 7 字节"},
    {"Esc",
     UploadCutShortCase::kEsc,
     seconds(60),
     {texts::kTextNotSaved, texts::kUploadPrompt},
     "上传结束 (已停止): 1 行, 7 字节"},
    {"LineMakesNoProgress",
     UploadCutShortCase::kStall,
     std::chrono::milliseconds(300),
     {texts::kTextNotSaved, texts::kUploadPrompt, texts::kCommFailed},
     "上传结束 (失败): 1 行, 7 字节"},
    {"Unplugged",
     UploadCutShortCase::kUnplug,
     seconds(60),
     {texts::kTextNotSaved, texts::kUploadPrompt, texts::kCommFailed},
     "上传结束 (失败): 1 行, 7 字节"},
};

class UploadsCutShort : public CommWindowTest,
                        public ::testing::WithParamInterface<UploadCutShortCase> {};

TEST_P(UploadsCutShort, EndTheLastDrainAndCountOnlyWhatLeft) {
  const UploadCutShortCase& c = GetParam();
  SlowInstrument instrument(14, c.stall);
  MapPort("COM7", instrument.path());
  UsePort(7);
  CommSettings settings = view_->CopyCommSettings();
  settings.m_nDelay = 0;
  settings.m_strFlowControl = "None";
  view_->StoreCommSettings(settings);
  view_->SetWholeText("L1\r\nL2\r\nL3");

  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Yes);
  answers.PressButton(QMessageBox::Ok);
  answers.PressButton(QMessageBox::Ok);  // a box that should not come fails the test
  Trigger("上      传");
  EXPECT_EQ(instrument.Take(7), "L1\r\r\nL2");
  if (c.action != UploadCutShortCase::kStall) {
    // 7 bytes queued and going nowhere: the upload waits in its last drain.
    ASSERT_TRUE(WaitUntil([&] { return instrument.LastQueued() == 7; }, seconds(10), Pump));
    EXPECT_TRUE(Frame()->StopButton()->isVisible());
  }
  switch (c.action) {
    case UploadCutShortCase::kStopButton:
      QTest::mouseClick(Frame()->StopButton(), Qt::LeftButton);
      break;
    case UploadCutShortCase::kEsc:
      PressEsc();
      break;
    case UploadCutShortCase::kUnplug:
      instrument.Unplug();
      break;
    case UploadCutShortCase::kStall:
      break;
  }
  ASSERT_TRUE(WaitForWorkersToEnd());
  EXPECT_EQ(Message(), QString::fromUtf8(c.summary));
  EXPECT_EQ(answers.Texts(), c.boxes);
  EXPECT_TRUE(Frame()->StopButton()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Table, UploadsCutShort, ::testing::ValuesIn(kUploadsCutShort),
                         [](const auto& info) { return std::string(info.param.name); });

// A second transfer that cannot have the port says so in its box and leaves the
// running transfer's progress, and later the summary, as they are.
TEST_F(CommWindowTest, TransferThatCannotOpenThePortLeavesTheStatusBarAlone) {
  WriteFile(config_.dir() / "points.txt", "P1\nP2\n");
  StationProcess station({"--com", "5", "send", (config_.dir() / "points.txt").string(), "--now"});
  AwaitStation(station, 5);
  UsePort(5);
  CommSettings settings = view_->CopyCommSettings();
  settings.m_nTimeout = 0;
  view_->StoreCommSettings(settings);

  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);   // the download's prompt
  answers.PressButton(QMessageBox::Yes);  // the upload's question about the text
  answers.PressButton(QMessageBox::Ok);   // its port is held
  answers.PressButton(QMessageBox::Yes);  // the last upload's question
  answers.PressButton(QMessageBox::Ok);   // its port does not exist
  Trigger("下      载");
  const QRegularExpression running(QStringLiteral("^下载中: 2 行, 8 字节, \\d+:\\d\\d$"));
  ASSERT_TRUE(WaitForMessage(running)) << Message().toStdString();

  // The menu's upload waits for the download; the view's own command still runs.
  EXPECT_FALSE(CommMenuItem(Frame(), QStringLiteral("上      传"))->isEnabled());
  view_->OnCommUpload();
  ASSERT_TRUE(WaitUntil([&] { return answers.Texts().size() == 3 && LiveTransferCount() == 1; },
                        seconds(10), Pump));
  EXPECT_EQ(answers.Texts().last(), "无法创建通讯口!");
  EXPECT_TRUE(running.match(Message()).hasMatch()) << Message().toStdString();
  EXPECT_TRUE(Frame()->StopButton()->isVisible());

  QTest::mouseClick(Frame()->StopButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitForWorkersToEnd());
  EXPECT_EQ(Message(), "下载结束 (已停止): 2 行, 8 字节");

  settings.m_strPort = (config_.dir() / "no-such-port").string();
  view_->StoreCommSettings(settings);
  Trigger("上      传");
  ASSERT_TRUE(WaitForWorkersToEnd());
  EXPECT_EQ(answers.Texts().size(), 5);
  EXPECT_EQ(Message(), "下载结束 (已停止): 2 行, 8 字节");
  EXPECT_TRUE(Frame()->StopButton()->isHidden());
}

TEST_F(CommWindowTest, TypicalDownloadFillsThePaneFromTheStation) {
  WriteFile(config_.dir() / "points.txt",
            "P1,4500012.345,510023.456,102.100\nP2,\xD6\xD0\xCE\xC4\n\nP4\n");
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
  EXPECT_EQ(view_->GetWholeText(),
            "P1,4500012.345,510023.456,102.100\r\nP2,\xD6\xD0\xCE\xC4\r\n\r\nP4\r\n");
  EXPECT_FALSE(view_->isReadOnly());
  EXPECT_TRUE(app_.Document()->IsModified());
  // The station saw the port closed after the end mark.
  EXPECT_EQ(station.WaitForExit(), 0);
}

// The second download cannot have the port; it must not take the first one's lines with
// it either, and the first goes on appending where it was. The menu offers no second
// download meanwhile; the pane's guard holds all the same, should one be started.
TEST_F(CommWindowTest, ASecondDownloadLeavesTheRunningOneAndItsLinesAlone) {
  PtyPair instrument;
  MapPort("COM7", instrument.path());
  UsePort(7);
  auto send = [&](const std::string& bytes) {
    ASSERT_EQ(::write(instrument.master(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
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
  EXPECT_FALSE(download->isEnabled());
  view_->OnCommDownload();
  ASSERT_TRUE(
      WaitUntil([&] { return answers.Done() && LiveTransferCount() == 1; }, seconds(20), Pump));
  EXPECT_EQ(answers.Texts(),
            QStringList({texts::kDownloadPrompt, texts::kTextNotSaved, "无法创建通讯口!"}));
  EXPECT_EQ(view_->GetWholeText(), "P1\r\n");
  EXPECT_TRUE(view_->isReadOnly());

  send("P2\r\n\x1A");
  ASSERT_TRUE(WaitForWorkersToEnd());
  EXPECT_EQ(view_->GetWholeText(), "P1\r\nP2\r\n");
  EXPECT_FALSE(view_->isReadOnly());
}

// While a download writes into the pane, nothing may put another text in its place or
// take the text whole: New, Open, the recent files, upload and download are disabled,
// by menu and by key, and come back when it ends. Closing the window asks first; 否
// keeps the window and the download.
TEST_F(CommWindowTest, ADownloadBarsTheCommandsThatWouldReplaceItsTextAndClosingAsks) {
  const auto earlier = config_.dir() / "earlier.txt";
  WriteFile(earlier, "earlier");
  ASSERT_TRUE(app_.OpenDocumentFile(Q(earlier)));  // a recent file to choose
  PtyPair instrument;
  MapPort("COM7", instrument.path());
  UsePort(7);
  auto send = [&](const std::string& bytes) {
    ASSERT_EQ(::write(instrument.master(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  };
  std::vector<QAction*> barred = {Frame()->GetAction(ID_FILE_NEW), Frame()->GetAction(ID_FILE_OPEN),
                                  Frame()->GetAction(ID_COMM_UPLOAD),
                                  Frame()->GetAction(ID_COMM_DOWNLOAD)};
  for (QAction* item : Frame()->menuBar()->actions().first()->menu()->actions()) {
    const int id = item->data().toInt();
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 4 &&
        item != Frame()->GetAction(ID_FILE_MRU_FILE1))
      barred.push_back(item);
  }
  ASSERT_EQ(barred.size(), 5u);
  auto enabled = [&] {
    std::vector<bool> states;
    for (QAction* action : barred) states.push_back(action->isEnabled());
    return states;
  };
  const std::vector<bool> all(barred.size(), true);
  const std::vector<bool> none(barred.size(), false);
  EXPECT_EQ(enabled(), all);

  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  Trigger("下      载");
  ASSERT_TRUE(WaitUntil([&] { return answers.Done(); }, seconds(20), Pump));
  send("P1\r\n");
  ASSERT_TRUE(WaitUntil([&] { return view_->GetWholeText() == "P1\r\n"; }, seconds(20), Pump));
  EXPECT_EQ(enabled(), none);
  // What keeps the text as it is stays.
  EXPECT_TRUE(Frame()->GetAction(ID_FILE_SAVE)->isEnabled());
  EXPECT_TRUE(Frame()->GetAction(ID_COMM_SETTINGS)->isEnabled());
  // Their keys do nothing either: no question, no dialog, the same text. (Were New
  // reached, its question would be answered and the text emptied.)
  answers.PressButton(QMessageBox::No);
  Frame()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
  QTest::keyClick(Frame(), Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(Frame(), Qt::Key_O, Qt::ControlModifier);
  for (int i = 0; i < 20; ++i) Pump();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(answers.Texts().size(), 1);
  EXPECT_EQ(view_->GetWholeText(), "P1\r\n");

  // Closing asks; 否 keeps the window open and the download running.
  Frame()->close();
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(answers.Texts().last(), "正在下载。要停止下载并关闭窗口吗？");
  EXPECT_TRUE(Frame()->isVisible());
  send("P2\r\n\x1A");
  ASSERT_TRUE(WaitForWorkersToEnd());
  EXPECT_EQ(view_->GetWholeText(), "P1\r\nP2\r\n");
  EXPECT_EQ(Message(), "下载结束 (结束标志): 2 行, 9 字节");
  EXPECT_EQ(enabled(), all);
}

// A megabyte without a CR, then its CR and a short line: every byte reaches the pane,
// the long line shows wrapped, the window goes on answering (the next line shows, the
// stop button ends the download) and the pane is the user's again.
TEST_F(CommWindowTest, ALongLineWithoutCrArrivesWholeAndStopStillWorks) {
  PtyPair instrument;
  MapPort("COM7", instrument.path());
  UsePort(7);
  ::fcntl(instrument.master(), F_SETFL, ::fcntl(instrument.master(), F_GETFL) | O_NONBLOCK);
  auto send = [&](const std::string& bytes) {
    std::size_t done = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
          const ssize_t n = ::write(instrument.master(), bytes.data() + done, bytes.size() - done);
          if (n > 0) done += static_cast<std::size_t>(n);
          return done == bytes.size();
        },
        seconds(60), Pump));
  };
  ModalAnswerer answers;
  answers.PressButton(QMessageBox::Ok);
  Trigger("下      载");
  ASSERT_TRUE(WaitUntil([&] { return answers.Done(); }, seconds(20), Pump));

  const std::string line(1000000, 'x');
  send(line);
  send("\r\nP2\r\n");
  const std::string expected = line + "\r\nP2\r\n";
  ASSERT_TRUE(WaitUntil([&] { return view_->TextLength() == expected.size(); }, seconds(60), Pump));
  EXPECT_EQ(view_->GetWholeText(), expected);
  const QTextBlock first = view_->document()->firstBlock();
  ASSERT_NE(first.layout(), nullptr);
  EXPECT_GT(first.layout()->lineCount(), 1);

  QTest::mouseClick(Frame()->StopButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitForWorkersToEnd());
  EXPECT_EQ(Message(), "下载结束 (已停止): 2 行, 1000006 字节");
  EXPECT_FALSE(view_->isReadOnly());
  EXPECT_EQ(view_->GetWholeText(), expected);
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
  // Four lines as the user sees them; every byte that went out.
  EXPECT_EQ(app_.MainFrame()->MessageText(), "上传结束 (完成): 4 行, 21 字节");
  EXPECT_TRUE(app_.MainFrame()->StopButton()->isHidden());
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
