// The download worker against an instrument on a real pseudo-terminal.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer_rig.h"

namespace tevra::test {
namespace {

using namespace std::string_literals;

const std::string kPromptBox = TransferRig::BoxEvent(texts::kDownloadPrompt);

enum class End { Mark, TimeOut, Failure, FailureByHangUp };

// What each ending leaves in the log: the order of message, close and the switch back
// to writable, with the port and pane states seen at each step.
std::vector<std::string> EndingEvents(End end) {
  switch (end) {
    case End::Mark:
      return {"SetReadOnly 0 [port free]"};
    case End::TimeOut:
      return {"box "s + texts::kCommTimedOut, "at box: port held, read-only",
              "SetReadOnly 0 [port free]"};
    case End::Failure:
      return {"box "s + texts::kCommFailed, "at box: port free, read-only",
              "SetReadOnly 0 [port free]"};
    case End::FailureByHangUp:
      return {"box "s + texts::kCommFailed, "at box: port gone, read-only",
              "SetReadOnly 0 [port gone]"};
  }
  return {};
}

struct DownloadCase {
  const char* name;
  std::string sent;           // what the instrument sends once the prompt is confirmed
  std::string paneInBetween;  // if set: wait until the pane holds this, then...
  std::string sentLater;      // ...send this
  int timeout;                // m_nTimeout
  End end;
  std::string pane;  // the pane's text at the end
};

const std::string kLongLine(100'000, 'x');
// "中文 测量" in code page 936.
const std::string kChinese = "\xD6\xD0\xCE\xC4 \xB2\xE2\xC1\xBF";

const DownloadCase kCases[] = {
    {"CrLf", "P1 1.0\r\nP2 2.0\r\n\x1A", "", "", 0, End::Mark, "P1 1.0\r\nP2 2.0\r\n"},
    {"LfCr", "P1\n\rP2\n\r\x1A", "", "", 0, End::Mark, "P1\r\nP2\r\n"},
    {"CrAloneShortLinesStayInOrder", "ABC\rD\rE\r\x1A", "", "", 0, End::Mark, "ABC\r\nD\r\nE\r\n"},
    {"LfAloneNeverCompletesALine", "P1\nP2\n\x1A", "", "", 0, End::Mark, ""},
    {"LeadingLfDropped", "\nP1\r\n\x1A", "", "", 0, End::Mark, "P1\r\n"},
    {"SecondLeadingLfRemovedFromLine", "\n\nP1\r\n\x1A", "", "", 0, End::Mark, "P1\r\n"},
    {"EmptyLines", "A\r\n\r\n\r\rB\r\n\x1A", "", "", 0, End::Mark, "A\r\n\r\n\r\n\r\nB\r\n"},
    {"EndMarkFirst",
     "\x1A"
     "P1\r\n",
     "", "", 0, End::Mark, ""},
    {"EndMarkMidLineDropsThatLine",
     "P1\r\nPAR\x1A"
     "T\r\n",
     "", "", 0, End::Mark, "P1\r\n"},
    {"NothingSentTimesOut", "", "", "", 1, End::TimeOut, ""},
    {"TimeOutMidLineDropsThatLine", "P1\r\nPART", "", "", 1, End::TimeOut, "P1\r\n"},
    {"NoTimeOutWhenZeroEndedByMark", "P1\r\n", "P1\r\n", "P2\r\n\x1A", 0, End::Mark,
     "P1\r\nP2\r\n"},
    {"HangUpMidLine", "P1\r\nPART", "P1\r\n", "", 0, End::FailureByHangUp, "P1\r\n"},
    {"LongLineWhole", kLongLine + "\r\n\x1A", "", "", 0, End::Mark, kLongLine + "\r\n"},
    {"DoubleByteTextUnchanged", kChinese + "\r\n" + kChinese + "\r\n\x1A", "", "", 0, End::Mark,
     kChinese + "\r\n" + kChinese + "\r\n"},
    {"ZeroByteKeepsLineWhole", "A\0B\r\nC\r\n\x1A"s, "", "", 0, End::Mark, "A\0B\r\nC\r\n"s},
};

class Download : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(Download, PaneAndEnding) {
  const DownloadCase& c = GetParam();
  TransferRig rig;
  rig.settings.m_nTimeout = c.timeout;
  rig.pane.UserSetsText("old text", false);

  OnCommDownload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
  rig.instrument.Send(c.sent);
  if (!c.paneInBetween.empty()) {
    ASSERT_TRUE(WaitUntil([&] { return rig.pane.Text() == c.paneInBetween; }));
    if (c.end == End::FailureByHangUp) rig.instrument.HangUp();
    rig.instrument.Send(c.sentLater);
  }
  ASSERT_TRUE(rig.WaitForWorkersToEnd());

  EXPECT_EQ(rig.pane.Text(), c.pane);
  std::vector<std::string> expected = {"SetReadOnly 1", "box "s + texts::kDownloadPrompt,
                                       "at box: port held, read-only"};
  for (auto& e : EndingEvents(c.end)) expected.push_back(e);
  EXPECT_EQ(rig.Endings(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Download, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole sequence of pane operations, with the caret offsets: the leading LF is not
// counted, and each later line is placed at or beyond the end of the text.
TEST(DownloadOrder, PaneOperationsInOrder) {
  TransferRig rig;
  OnCommDownload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
  rig.instrument.Send("\nAB\r\nCD\r\x1A");
  ASSERT_TRUE(rig.WaitForWorkersToEnd());

  const std::vector<std::string> expected = {"ClearText",
                                             "SetReadOnly 1",
                                             kPromptBox,
                                             "at box: port held, read-only",
                                             "Insert AB\\r\\n",
                                             "SetCaret 6",
                                             "ScrollToCaret",
                                             "Insert CD\\r\\n",
                                             "SetReadOnly 0 [port free]"};
  EXPECT_EQ(rig.log.Events(), expected);
}

// A read that fails while the port is still there: the port is released before the
// message, the pane only after it.
TEST(DownloadOrder, ReadFailureReleasesPortBeforeMessage) {
  TransferRig rig;
  OnCommDownload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
  rig.instrument.Send("P1\r\nPART");
  ASSERT_TRUE(WaitUntil([&] { return rig.pane.Text() == "P1\r\n"; }));
  win::CancelAllCommIo();
  ASSERT_TRUE(rig.WaitForWorkersToEnd());

  const auto endings = rig.Endings();
  ASSERT_GE(endings.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(endings.end() - 3, endings.end()), EndingEvents(End::Failure));
  EXPECT_EQ(rig.pane.Text(), "P1\r\n");
}

// Lines whose bytes were all waiting when the worker began go over several at a time,
// in bounded groups; every line is inserted inside a group, so that caret, scroll and
// insertion of a line are always one step of the user-interface thread.
TEST(DownloadOrder, WaitingLinesGoOverInBoundedGroups) {
  TransferRig rig;
  rig.HoldBox(texts::kDownloadPrompt);
  OnCommDownload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "L" + std::to_string(1000 + i) + "\r\n";
  rig.instrument.Send(lines + "\x1A");
  rig.Release();
  ASSERT_TRUE(rig.WaitForWorkersToEnd());

  EXPECT_EQ(rig.pane.Text(), lines);
  EXPECT_EQ(rig.pane.InsertsAlone(), 0u);
  const std::vector<std::size_t> groups = rig.pane.InsertGroups();
  std::size_t total = 0;
  std::size_t largest = 0;
  for (const std::size_t g : groups) {
    total += g;
    largest = std::max(largest, g);
  }
  EXPECT_EQ(total, 300u);
  EXPECT_LE(groups.size(), 30u);
  EXPECT_LE(largest, 128u);
}

// A pane that throws as it takes a line (memory running out stands behind such a
// failure): the worker's own exception ends the transfer as a failure of the line
// does, the program goes on. An upload's worker ends with the same message.
class ThrowingPane : public MemoryPane {
 public:
  using MemoryPane::MemoryPane;
  void InsertAtCaret(std::string_view) override { throw std::bad_alloc(); }
  void SelectAll() override { throw std::bad_alloc(); }
};

TEST(DownloadOrder, AWorkerThatThrowsEndsAsAFailureNotTheProgram) {
  TransferRig rig;
  ThrowingPane pane(rig.log);
  OnCommDownload(pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
  rig.instrument.Send("P1\r\nP2\r\n\x1A");
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  const auto endings = rig.Endings();
  ASSERT_GE(endings.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(endings.end() - 3, endings.end()),
            (std::vector<std::string>{"box "s + texts::kCommFailed, "at box: port free, writable",
                                      "SetReadOnly 0"}));
  EXPECT_FALSE(pane.ReadOnly());

  OnCommUpload(pane, rig.settings);
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  const auto events = rig.log.Events();
  const auto prompt = std::find(events.begin(), events.end(), "box "s + texts::kUploadPrompt);
  ASSERT_NE(prompt, events.end());
  // The upload's failure is told once its port is released.
  const auto failed = std::find(prompt, events.end(), "box "s + texts::kCommFailed);
  ASSERT_NE(failed, events.end());
  ASSERT_NE(failed + 1, events.end());
  EXPECT_EQ(*(failed + 1), "at box: port free, writable");
  EXPECT_EQ(rig.PortState(), "port free");
}

TEST(DownloadOrder, SetUpFailureLeavesPaneClearedAndWritable) {
  TransferRig rig;
  rig.pane.UserSetsText("old text", false);
  rig.settings.m_strPort = "/dev/no-such-port";
  OnCommDownload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  EXPECT_EQ(rig.pane.Text(), "");
  EXPECT_FALSE(rig.pane.ReadOnly());
  EXPECT_EQ(rig.log.Events(), (std::vector<std::string>{"ClearText", "box 无法创建通讯口!",
                                                        "at box: port free, writable"}));
}

}  // namespace
}  // namespace tevra::test
