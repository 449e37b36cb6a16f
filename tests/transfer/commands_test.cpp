// The two commands on the user-interface side: the unsaved-text question, and a
// second transfer started while one runs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer_rig.h"

namespace tevra::test {
namespace {

using namespace std::string_literals;

enum class Command { Download, Upload };

struct QuestionCase {
  const char* name;
  Command command;
  bool modified;
  int answer;
  bool asked;
  bool started;
};

const QuestionCase kQuestion[] = {
    {"DownloadUnmodified", Command::Download, false, IDNO, false, true},
    {"DownloadYes", Command::Download, true, IDYES, true, true},
    {"DownloadNo", Command::Download, true, IDNO, true, false},
    {"UploadUnmodified", Command::Upload, false, IDNO, false, true},
    {"UploadYes", Command::Upload, true, IDYES, true, true},
    {"UploadNo", Command::Upload, true, IDNO, true, false},
};

class UnsavedText : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(UnsavedText, QuestionDecidesWhetherAWorkerStarts) {
  const QuestionCase& c = GetParam();
  TransferRig rig;
  rig.settings.m_nTimeout = 1;
  rig.pane.UserSetsText("unsaved", c.modified);
  rig.Answer(c.answer);
  const char* prompt = c.command == Command::Download ? texts::kDownloadPrompt
                                                      : texts::kUploadPrompt;
  rig.HoldBox(prompt);

  std::string snapshot = "earlier snapshot";
  if (c.command == Command::Download) {
    OnCommDownload(rig.pane, rig.settings);
  } else {
    OnCommUpload(rig.pane, rig.settings, &snapshot);
    // Only an upload that goes ahead replaces the kept snapshot.
    EXPECT_EQ(snapshot, c.started ? "unsaved" : "earlier snapshot");
  }

  if (c.started) {
    EXPECT_TRUE(rig.WaitForBox(prompt));
    rig.Release();
  } else {
    // The worker's lease is taken before the command returns: none means none started.
    EXPECT_EQ(LiveTransferCount(), 0u);
    EXPECT_EQ(rig.pane.Text(), "unsaved");
  }
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  const auto events = rig.log.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front() == "box "s + texts::kTextNotSaved, c.asked);
  if (!c.started) {
    EXPECT_EQ(events.size(), 2u);  // the question and its probe only
  }
}

INSTANTIATE_TEST_SUITE_P(Table, UnsavedText, ::testing::ValuesIn(kQuestion),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SecondTransfer, FailsWhileADownloadRunsAndLeavesItAlone) {
  TransferRig rig;
  OnCommDownload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
  rig.instrument.Send("P1\r\n");
  ASSERT_TRUE(WaitUntil([&] { return rig.pane.Text() == "P1\r\n"; }));

  OnCommDownload(rig.pane, rig.settings);
  OnCommUpload(rig.pane, rig.settings);
  ASSERT_TRUE(WaitUntil([&] {
    const auto e = rig.log.Events();
    return std::count(e.begin(), e.end(), "box 无法创建通讯口!") == 2;
  }));
  ASSERT_TRUE(WaitUntil([] { return LiveTransferCount() == 1; }));
  // The second download's clear found the pane read-only; the first goes on appending.
  EXPECT_EQ(rig.pane.Text(), "P1\r\n");

  rig.instrument.Send("P2\r\n\x1A");
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  EXPECT_EQ(rig.pane.Text(), "P1\r\nP2\r\n");
  EXPECT_FALSE(rig.pane.ReadOnly());
  EXPECT_FALSE(rig.log.Contains("box "s + texts::kCommFailed));
}

}  // namespace
}  // namespace tevra::test
