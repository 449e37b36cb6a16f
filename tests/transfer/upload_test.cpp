// The upload worker against an instrument on a real pseudo-terminal: what reaches the
// line, byte for byte.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/comm/comm_seams.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer_rig.h"

namespace tevra::test {
namespace {

using namespace std::string_literals;

struct WireCase {
  const char* name;
  std::string text;
  std::string wire;
};

const std::string k255(255, 'a');
const std::string k300(300, 'b');

const WireCase kWire[] = {
    {"Empty", "", ""},
    {"OneLine", "A", "A\r\n"},
    {"NoFinalBreak", "A\r\nB", "A\r\r\nB\r\n"},
    {"FinalBreak", "A\r\nB\r\n", "A\r\r\nB\r\r\n\r\n"},
    {"BlankLine", "A\r\n\r\nB", "A\r\r\n\r\r\nB\r\n"},
    {"LoneLf", "A\nB", "A\r\nB\r\n"},
    {"LoneCr", "A\rB", "A\rB\r\n"},
    {"OnlyCrLf", "\r\n", "\r\r\n\r\n"},
    {"OnlyLf", "\n", "\r\n\r\n"},
    // "中文" and "测量" in code page 936, split only at the LF between them.
    {"DoubleByte", "\xD6\xD0\xCE\xC4\r\n\xB2\xE2\xC1\xBF",
     "\xD6\xD0\xCE\xC4\r\r\n\xB2\xE2\xC1\xBF\r\n"},
    // A stray lead byte takes the LF after it as its partner: no split there.
    {"LeadByteBeforeLf", "A\x81\nB", "A\x81\nB\r\n"},
    {"Piece255", k255 + "\n" + k255, k255 + "\r\n" + k255 + "\r\n"},
    {"LongPieceWhole", k300 + "\r\n", k300 + "\r\r\n\r\n"},
    {"ZeroByteSent", "A\0B"s, "A\0B\r\n"s},
};

class UploadWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(UploadWire, BytesOnTheLine) {
  const WireCase& c = GetParam();
  TransferRig rig;
  rig.settings.m_nDelay = 0;
  rig.pane.UserSetsText(c.text, false);

  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  ASSERT_TRUE(rig.instrument.WaitForBytes(c.wire.size()));

  EXPECT_EQ(rig.instrument.Received(), c.wire);
  const std::vector<std::string> expected = {
      "GetWholeText",  "box "s + texts::kUploadPrompt, "at box: port held, writable", "SelectAll",
      "ScrollToCaret", "box "s + texts::kCommFinished, "at box: port free, writable"};
  EXPECT_EQ(rig.log.Events(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, UploadWire, ::testing::ValuesIn(kWire),
                         [](const auto& info) { return std::string(info.param.name); });

// Stops the port's transmitter as an instrument's XOFF would, before the upload opens it.
void StopTransmitter(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::tcflow(fd, TCOOFF), 0);
  ::close(fd);
}

struct FlowCase {
  const char* name;
  const char* flowControl;
  bool released;
};

const FlowCase kFlow[] = {
    {"XonXoff", "XonXoff", true},
    {"None", "None", false},
    {"OtherCase", "xonxoff", false},
    {"Empty", "", false},
};

class UploadFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(UploadFlow, TransmitterReleasedOnlyForXonXoff) {
  const FlowCase& c = GetParam();
  TransferRig rig;
  rig.settings.m_nDelay = 0;
  rig.settings.m_strFlowControl = c.flowControl;
  rig.pane.UserSetsText("P1\r\nP2", false);
  StopTransmitter(rig.instrument.path());

  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForEvent("ScrollToCaret"));
  const bool arrived = WaitUntil([&] { return rig.instrument.Received().size() == 9; },
                                 std::chrono::milliseconds(c.released ? 10'000 : 500));
  EXPECT_EQ(arrived, c.released);
  // A transmitter still held keeps the upload waiting until the line goes away, and
  // then the upload has failed.
  if (!c.released) rig.instrument.HangUp();
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  if (c.released) {
    EXPECT_EQ(rig.instrument.Received(), "P1\r\r\nP2\r\n");
  }
  const std::string ending = c.released ? texts::kCommFinished : texts::kCommFailed;
  const std::string other = c.released ? texts::kCommFailed : texts::kCommFinished;
  EXPECT_TRUE(rig.log.Contains("box " + ending));
  EXPECT_FALSE(rig.log.Contains("box " + other));
}

INSTANTIATE_TEST_SUITE_P(Table, UploadFlow, ::testing::ValuesIn(kFlow),
                         [](const auto& info) { return std::string(info.param.name); });

// Survey points, CR LF after each, and what they become on the line.
std::string Points(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "P" + std::to_string(10000 + i) + ",1234.567,2345.678\r\n";
  return text;
}
std::string Wire(const std::string& text) {
  std::string wire;
  for (const char c : text) wire += c == '\n' ? "\r\n" : std::string(1, c);
  return wire + "\r\n";
}

// Without "XonXoff" the instrument's XOFF is not flow control: the upload goes on.
// (With it, the fault tests hold an upload by XOFF for seconds.)
class UploadIgnoresXoff : public ::testing::TestWithParam<FlowCase> {};

TEST_P(UploadIgnoresXoff, UnlessTheSettingIsXonXoff) {
  TransferRig rig;
  rig.settings.m_nDelay = 0;
  rig.settings.m_strFlowControl = GetParam().flowControl;
  const std::string text = Points(6000);
  rig.pane.UserSetsText(text, false);

  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.instrument.WaitForBytes(5'000));
  rig.instrument.Send("\x13");
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  ASSERT_TRUE(rig.instrument.WaitForBytes(Wire(text).size()));
  EXPECT_EQ(rig.instrument.Received(), Wire(text));
  EXPECT_TRUE(rig.log.Contains("box "s + texts::kCommFinished));
}

INSTANTIATE_TEST_SUITE_P(Table, UploadIgnoresXoff, ::testing::Values(kFlow[1], kFlow[2], kFlow[3]),
                         [](const auto& info) { return std::string(info.param.name); });

// The line's output queue, played through the seam for the length of one test: a
// pseudo-terminal has none, its writes go straight to the other side.
class QueueSeam {
 public:
  QueueSeam(std::function<int()> queued, std::chrono::milliseconds stall) {
    win::SetOutputQueueSeam(std::move(queued), stall);
  }
  ~QueueSeam() { win::SetOutputQueueSeam({}); }
};

// Output that never leaves (XOFF held for good, a dead line): with a line delay the
// first line's drain finds it, without one the close does. Either way it is a failure.
TEST(Upload, OutputThatCannotLeaveIsAFailure) {
  for (int delay : {0, 50}) {
    SCOPED_TRACE(delay);
    TransferRig rig;
    rig.settings.m_nDelay = delay;
    rig.pane.UserSetsText("A\r\nB\r\nC", false);
    QueueSeam stuck([] { return 9; }, std::chrono::milliseconds(300));
    OnCommUpload(rig.pane, rig.settings);
    ASSERT_TRUE(rig.WaitForWorkersToEnd());
    // Without a delay no line waits for the one before it to leave.
    const std::string sent = delay > 0 ? "A\r\r\n" : "A\r\r\nB\r\r\nC\r\n";
    ASSERT_TRUE(rig.instrument.WaitForBytes(sent.size()));
    EXPECT_EQ(rig.instrument.Received(), sent);
    EXPECT_EQ(rig.Endings().back(), "at box: port free, writable");
    EXPECT_TRUE(rig.log.Contains("box "s + texts::kCommFailed));
    EXPECT_FALSE(rig.log.Contains("box "s + texts::kCommFinished));
    EXPECT_EQ(rig.pane.Text(), "A\r\nB\r\nC");
  }
}

// The pause is a gap on the line: it begins when the line before it has left the
// port, not when the kernel took its bytes.
TEST(Upload, LineDelayStartsWhenTheLineHasLeft) {
  TransferRig rig;
  rig.settings.m_nDelay = 200;
  rig.pane.UserSetsText("A\r\nB", false);
  std::atomic<bool> sent{false};
  QueueSeam transmitter([&] { return sent ? 0 : 3; }, std::chrono::seconds(30));
  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.instrument.WaitForBytes(4));
  // Longer than the delay: B would be on its way by now if the pause had begun.
  EXPECT_FALSE(WaitUntil([&] { return rig.instrument.Received().size() > 4; },
                         std::chrono::milliseconds(600)));
  const auto left = std::chrono::steady_clock::now();
  sent = true;
  ASSERT_TRUE(rig.instrument.WaitForBytes(7));
  EXPECT_GE(std::chrono::steady_clock::now() - left, std::chrono::milliseconds(200));
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  EXPECT_EQ(rig.instrument.Received(), "A\r\r\nB\r\n");
  EXPECT_TRUE(rig.log.Contains("box "s + texts::kCommFinished));
}

TEST(Upload, SendsTheSnapshotNotTheEditedText) {
  TransferRig rig;
  rig.settings.m_nDelay = 0;
  rig.pane.UserSetsText("P1\r\nP2", false);
  rig.HoldBox(texts::kUploadPrompt);

  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kUploadPrompt));
  rig.pane.UserSetsText("edited", true);
  rig.Release();
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  ASSERT_TRUE(rig.instrument.WaitForBytes(9));
  EXPECT_EQ(rig.instrument.Received(), "P1\r\r\nP2\r\n");
}

TEST(Upload, SecondUploadWhileOneRunsFailsAndLeavesTheFirstAlone) {
  TransferRig rig;
  rig.settings.m_nDelay = 0;
  rig.pane.UserSetsText("FIRST", false);
  rig.HoldBox(texts::kUploadPrompt);
  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kUploadPrompt));

  rig.pane.UserSetsText("SECOND", false);
  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox("无法创建通讯口!"));
  ASSERT_TRUE(WaitUntil([] { return LiveTransferCount() == 1; }));

  rig.Release();
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  ASSERT_TRUE(rig.instrument.WaitForBytes(7));
  EXPECT_EQ(rig.instrument.Received(), "FIRST\r\n");
}

// The line delay is a pause between lines: three lines take at least two pauses.
TEST(Upload, LineDelayPausesBetweenLines) {
  TransferRig rig;
  rig.settings.m_nDelay = 150;
  rig.pane.UserSetsText("A\r\nB\r\nC", false);
  const auto start = std::chrono::steady_clock::now();
  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  ASSERT_TRUE(rig.instrument.WaitForBytes(11));
  EXPECT_EQ(rig.instrument.Received(), "A\r\r\nB\r\r\nC\r\n");
}

}  // namespace
}  // namespace tevra::test
