// A download's lines: the bound on one line's buffer, and bytes that the terminal
// would take for flow control, through LineAssembly and on a real pseudo-terminal.
#include <string>

#include <gtest/gtest.h>

#include "transfer/line_assembly.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer_rig.h"

namespace tevra::test {
namespace {

using namespace std::string_literals;

constexpr std::size_t kLimit = LineAssembly::kLineLimit;

// Feeds `bytes`; the lines completed, one after the other.
std::string Lines(LineAssembly& lines, const std::string& bytes) {
  std::string out;
  for (const char c : bytes)
    if (lines.Take(static_cast<unsigned char>(c)) == LineAssembly::Step::kLine) out += lines.line();
  return out;
}

TEST(LineAssembly, AnOverLongLineKeepsItsFirstPartAndCountsTheRest) {
  struct Case {
    const char* name;
    std::size_t length;
  } cases[] = {{"AtTheLimit", kLimit}, {"OneOver", kLimit + 1}, {"FarOver", 3 * kLimit + 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string noise(c.length, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>('!' + i % 90);
    LineAssembly lines;
    const std::string out = Lines(lines, "P1\r\n" + noise + "\r\nP2\r\n");
    const std::size_t kept = std::min(c.length, kLimit);
    EXPECT_EQ(out, "P1\r\n" + noise.substr(0, kept) + "\r\nP2\r\n");
    EXPECT_EQ(lines.leftOut(), c.length - kept);
    // The line after it is placed as if the over-long line had been only its kept part.
    ASSERT_TRUE(lines.offset().has_value());
    EXPECT_EQ(*lines.offset(), 4 + kept + 2 + 2);
  }
}

TEST(LineAssembly, LineBreakBytesNeverCountTowardTheBound) {
  LineAssembly lines;
  // LF bytes are dropped from lines, so a run of them fills nothing.
  const std::string out = Lines(lines, "A" + std::string(kLimit, '\n') + "B\r");
  EXPECT_EQ(out, "AB\r\n");
  EXPECT_EQ(lines.leftOut(), 0u);
}

// On the line: the noise of a line without CR costs no more than the bound, and the
// pane gets the kept part when the CR comes.
TEST(DownloadLine, AnOverLongLineGoesToThePaneAtItsCr) {
  TransferRig rig;
  OnCommDownload(rig.pane, rig.settings);
  ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
  const std::string noise(kLimit + 50'000, 'x');
  rig.instrument.Send("P1\r\n" + noise + "\r\nP2\r\n\x1A");
  ASSERT_TRUE(rig.WaitForWorkersToEnd());
  EXPECT_EQ(rig.pane.Text(), "P1\r\n" + noise.substr(0, kLimit) + "\r\nP2\r\n");
  EXPECT_FALSE(rig.log.Contains("box "s + texts::kCommFailed));
}

// Linux starts every terminal with XON/XOFF flow control on; a download takes 0x11 and
// 0x13 as the data they are, whatever the flow-control setting says.
TEST(DownloadLine, XonAndXoffBytesAreData) {
  for (const char* flow : {"None", "XonXoff"}) {
    SCOPED_TRACE(flow);
    TransferRig rig;
    rig.settings.m_strFlowControl = flow;
    OnCommDownload(rig.pane, rig.settings);
    ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
    rig.instrument.Send("P1\x13,100\r\n\x11P2\r\n\x1A");
    ASSERT_TRUE(rig.WaitForWorkersToEnd());
    EXPECT_EQ(rig.pane.Text(), "P1\x13,100\r\n\x11P2\r\n");
  }
}

}  // namespace
}  // namespace tevra::test
