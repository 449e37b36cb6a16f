// The instrument goes away, or holds the line back, in the middle of a transfer: what
// the user keeps, what the user is told, and that the next transfer works again.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "faults/process_figures.h"
#include "platform/registry/registry.h"
#include "support/port_map.h"
#include "support/temp_config.h"
#include "transfer/transfer.h"
#include "transfer/transfer_rig.h"
#include "transfer/transfer_texts.h"

namespace tevra::test {
namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;

std::size_t CountEvents(const TransferRig& rig, const std::string& event) {
  const auto events = rig.log.Events();
  return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
}

// The bytes an upload of `text` puts on the line: every piece between LF bytes,
// followed by CR LF (text without lead bytes only).
std::string Wire(const std::string& text) {
  std::string wire;
  for (const char c : text) {
    if (c == '\n') wire += "\r\n";
    else wire += c;
  }
  return wire + "\r\n";
}

// Survey points, CR LF after each: about 26 bytes a line.
std::string Points(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "P%05d,1234.567,2345.678\r\n", i);
    text += line;
  }
  return text;
}

struct DownloadHangUpCase {
  const char* name;
  std::string sent;  // empty: the line goes away while the prompt is still up
  std::string pane;  // what the pane holds when the line goes away, and keeps
};

// "P2" and a lead byte of "中" whose second byte never comes.
const DownloadHangUpCase kDownloadHangUps[] = {
    {"DuringThePrompt", "", ""},
    {"BetweenLines", "P1\r\nP2\r\n", "P1\r\nP2\r\n"},
    {"AfterCrBeforeLf", "P1\r\nP2\r", "P1\r\nP2\r\n"},
    {"InsideADoubleByteCharacter", "P1\r\nP2 \xD6", "P1\r\n"},
};

class DownloadHangUp : public ::testing::TestWithParam<DownloadHangUpCase> {};

TEST_P(DownloadHangUp, FailsKeepsCompletedLinesAndTheNextDownloadWorks) {
  const DownloadHangUpCase& c = GetParam();
  TempConfig config;
  TransferRig rig;
  MapPort("COM6", rig.instrument.path());
  rig.settings.m_strPort = "COM6";
  const std::size_t descriptorsBefore = OpenDescriptors();
  const bool duringPrompt = c.sent.empty();
  if (duringPrompt) rig.HoldBox(texts::kDownloadPrompt);

  OnCommDownload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
  if (duringPrompt) {
    rig.instrument.HangUp();
    rig.Release();
  } else {
    rig.instrument.Send(c.sent);
    ASSERT_TRUE(WaitUntil([&] { return rig.pane.Text() == c.pane; }));
    rig.instrument.HangUp();
  }
  ASSERT_TRUE(rig.WaitForWorkersToEnd());

  EXPECT_EQ(rig.pane.Text(), c.pane);
  const std::vector<std::string> endings = {"SetReadOnly 1",
                                            "box "s + texts::kDownloadPrompt,
                                            "at box: port held, read-only",
                                            "box "s + texts::kCommFailed,
                                            "at box: port gone, read-only",
                                            "SetReadOnly 0 [port gone]"};
  EXPECT_EQ(rig.Endings(), endings);
  // The port is released: only the instrument's own end of the line is gone.
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore - 1);

  // Plugged in again under a new device, same port name: the next download works.
  Instrument replugged;
  MapPort("COM6", replugged.path());
  OnCommDownload(rig.pane, rig.settings);
  ASSERT_TRUE(WaitUntil([&] { return CountEvents(rig, "box "s + texts::kDownloadPrompt) == 2; }));
  replugged.Send("Q1\r\nQ2\r\n\x1A");
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  EXPECT_EQ(rig.pane.Text(), "Q1\r\nQ2\r\n");
  EXPECT_FALSE(rig.pane.ReadOnly());
  EXPECT_EQ(CountEvents(rig, "box "s + texts::kCommFailed), 1u);
}

INSTANTIATE_TEST_SUITE_P(Phases, DownloadHangUp, ::testing::ValuesIn(kDownloadHangUps),
                         [](const auto& info) { return std::string(info.param.name); });

struct UploadHangUpCase {
  const char* name;
  std::size_t after;  // bytes the instrument takes before it goes; 0: during the prompt
  int delay;          // the line delay, ms
};

// With a line delay, 8,000 lines would take 800 s if every line still waited its turn.
const UploadHangUpCase kUploadHangUps[] = {{"DuringThePrompt", 0, 0},
                                           {"WhileSending", 20'000, 0},
                                           {"WhileSendingWithLineDelay", 60, 100}};

class UploadHangUp : public ::testing::TestWithParam<UploadHangUpCase> {};

TEST_P(UploadHangUp, FailsAtOnceKeepsThePaneAndTheNextUploadWorks) {
  const UploadHangUpCase& c = GetParam();
  TempConfig config;
  TransferRig rig;
  MapPort("COM6", rig.instrument.path());
  rig.settings.m_strPort = "COM6";
  rig.settings.m_nDelay = c.delay;
  const std::string text = Points(8000);
  const std::string wire = Wire(text);
  rig.pane.UserSetsText(text, false);
  if (c.after == 0) rig.HoldBox(texts::kUploadPrompt);

  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kUploadPrompt));
  if (c.after == 0) {
    rig.instrument.HangUp();
    rig.Release();
  } else {
    ASSERT_TRUE(rig.instrument.WaitForBytes(c.after));
    rig.instrument.HangUp();
  }
  ASSERT_TRUE(rig.WaitForWorkersToEnd());

  const std::string received = rig.instrument.Received();
  EXPECT_LT(received.size(), wire.size());
  EXPECT_GE(received.size(), c.after);
  EXPECT_EQ(received, wire.substr(0, received.size()));
  EXPECT_EQ(rig.Endings().back(), "at box: port gone, writable");
  EXPECT_EQ(CountEvents(rig, "box "s + texts::kCommFailed), 1u);
  EXPECT_FALSE(rig.log.Contains("box "s + texts::kCommFinished));
  EXPECT_EQ(rig.pane.Text(), text);

  Instrument replugged;
  MapPort("COM6", replugged.path());
  rig.pane.UserSetsText("A\r\nB", false);
  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  ASSERT_TRUE(replugged.WaitForBytes(7));
  EXPECT_EQ(replugged.Received(), "A\r\r\nB\r\n");
  EXPECT_EQ(CountEvents(rig, "box "s + texts::kCommFinished), 1u);
}

INSTANTIATE_TEST_SUITE_P(Phases, UploadHangUp, ::testing::ValuesIn(kUploadHangUps),
                         [](const auto& info) { return std::string(info.param.name); });

// A busy instrument sends XOFF in the middle of an upload and XON seconds later: the
// upload waits the whole time and then goes on, and every byte arrives exactly once.
TEST(UploadFlowControl, XoffHeldForSecondsThenXonLosesAndRepeatsNothing) {
  TransferRig rig;
  rig.settings.m_strFlowControl = "XonXoff";
  rig.settings.m_nDelay = 0;
  const std::string text = Points(8000);
  const std::string wire = Wire(text);
  rig.pane.UserSetsText(text, false);

  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.instrument.WaitForBytes(10'000));
  rig.instrument.Send("\x13");
  // What was already under way when the XOFF came still arrives; then nothing moves.
  const auto settled = [&] {
    const std::size_t before = rig.instrument.Received().size();
    std::this_thread::sleep_for(200ms);
    return rig.instrument.Received().size() == before;
  };
  ASSERT_TRUE(WaitUntil(settled));
  const std::size_t held = rig.instrument.Received().size();
  std::this_thread::sleep_for(2s);  // the instrument is busy: this is the scenario itself
  EXPECT_EQ(rig.instrument.Received().size(), held);
  EXPECT_LT(held, wire.size());
  EXPECT_FALSE(rig.log.Contains("box "s + texts::kCommFinished));

  rig.instrument.Send("\x11");
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  ASSERT_TRUE(rig.instrument.WaitForBytes(wire.size()));
  EXPECT_EQ(rig.instrument.Received(), wire);
  EXPECT_TRUE(rig.log.Contains("box "s + texts::kCommFinished));
}

}  // namespace
}  // namespace tevra::test
