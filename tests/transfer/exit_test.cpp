// Program exit while a download runs. A process of its own: cancelling is for good.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer_rig.h"

namespace tevra::test {
namespace {

TEST(Exit, CancelsARunningDownloadAndReleasesThePort) {
  TransferRig rig;
  rig.settings.m_nTimeout = 0;  // only the cancellation can end this download
  OnCommDownload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
  rig.instrument.Send("P1\r\nPART");
  ASSERT_TRUE(WaitUntil([&] { return rig.pane.Text() == "P1\r\n"; }));
  const auto eventsBefore = rig.log.Events();

  EXPECT_TRUE(CancelRunningTransfers(std::chrono::seconds(5)));

  EXPECT_EQ(LiveTransferCount(), 0u);
  EXPECT_EQ(rig.PortState(), "port free");
  // No box after the window has gone, and no pane operation either.
  EXPECT_EQ(rig.log.Events(), eventsBefore);

  // Commands given after that start nothing.
  OnCommUpload(rig.pane, rig.settings);
  EXPECT_EQ(LiveTransferCount(), 0u);
}

}  // namespace
}  // namespace tevra::test
