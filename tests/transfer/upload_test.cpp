// The upload worker against an instrument on a real pseudo-terminal: what reaches the
// line, byte for byte.
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
      "GetWholeText",
      "box "s + texts::kUploadPrompt, "at box: port held, writable",
      "SelectAll", "ScrollToCaret",
      "box "s + texts::kCommFinished, "at box: port free, writable"};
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
  // A transmitter still held keeps the upload waiting until the line goes away.
  if (!c.released) rig.instrument.HangUp();
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  if (c.released) {
    EXPECT_EQ(rig.instrument.Received(), "P1\r\r\nP2\r\n");
  }
  EXPECT_TRUE(rig.log.Contains("box "s + texts::kCommFinished));
}

INSTANTIATE_TEST_SUITE_P(Table, UploadFlow, ::testing::ValuesIn(kFlow),
                         [](const auto& info) { return std::string(info.param.name); });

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
