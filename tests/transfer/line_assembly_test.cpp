// A download's lines: the bound on one line's buffer, the pane's size limit, and bytes
// that the terminal would take for flow control, through LineAssembly and on a real
// pseudo-terminal.
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_config.h"
#include "transfer/capture/capture_folder.h"
#include "transfer/line_assembly.h"
#include "transfer/progress_sink.h"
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
}

// Records the summary a transfer ends with.
class SummarySink : public ProgressSink {
 public:
  void TransferBegins(std::shared_ptr<const TransferStatus>) override {}
  void TransferEnds(const TransferStatus*, const std::string& summary) override {
    std::lock_guard lock(mutex_);
    summary_ = summary;
  }
  std::string Summary() const {
    std::lock_guard lock(mutex_);
    return summary_;
  }

 private:
  mutable std::mutex mutex_;
  std::string summary_;
};

std::string Line(std::size_t content, char fill) { return std::string(content, fill) + "\r\n"; }

// The pane takes whole lines only. Once a line does not fit, that line and every one
// after it stay out of the pane (the capture keeps them), and the summary and the
// report count what the pane got and what it did not.
TEST(DownloadLine, AFullPaneTakesNoPartOfALine) {
  struct Case {
    const char* name;
    std::string sent;
    std::string pane;
    const char* summary;
    const char* reportCounts;
  };
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += Line(59'998, static_cast<char>('a' + i));
  const Case cases[] = {
      // 17 lines of 60000 bytes fit into 1048575, the 18th does not; nor does the
      // short line after it.
      {"LinesBeyondTheLimit", twenty + "P\r\n\x1A", twenty.substr(0, 17 * 60'000),
       "下载结束 (结束标志): 17 行, 1200004 字节; 文本已满, 4 行未显示",
       "\nlines=17\nlines_left_out=4\nleft_out=180003\n"},
      {"ExactlyFull", Line(kLimit - 2, 'x') + "X\r\n\x1A", Line(kLimit - 2, 'x'),
       "下载结束 (结束标志): 1 行, 1048579 字节; 文本已满, 1 行未显示",
       "\nlines=1\nlines_left_out=1\nleft_out=3\n"},
      // One line longer than the whole pane: the line before it is all the pane gets.
      {"OneLineLongerThanThePane", "P1\r\n" + Line(kLimit + 50'000, 'n') + "P2\r\n\x1A", "P1\r\n",
       "下载结束 (结束标志): 1 行, 1098586 字节; 文本已满, 2 行未显示",
       "\nlines=1\nlines_left_out=2\nleft_out=1098581\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfig config;
    TransferRig rig;
    SummarySink sink;
    OnCommDownload(rig.pane, rig.settings, &sink);
    ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt));
    rig.instrument.Send(c.sent);
    ASSERT_TRUE(rig.WaitForWorkersToEnd());
    EXPECT_TRUE(rig.pane.Text() == c.pane) << rig.pane.Text().size() << " bytes in the pane";
    EXPECT_EQ(sink.Summary(), c.summary);
    const auto stems = CaptureStems(config.captureFolder());
    ASSERT_EQ(stems.size(), 1u);
    std::ifstream in(config.captureFolder() / (stems[0] + ".raw"), std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == c.sent);
    std::ifstream report(config.captureFolder() / (stems[0] + ".txt"), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(report), {});
    EXPECT_NE(text.find(c.reportCounts), std::string::npos) << text;
    EXPECT_FALSE(rig.log.Contains("box "s + texts::kCommFailed));
  }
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
