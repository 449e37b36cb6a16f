// What the status bar says about transfers: the texts, and the counts and estimates
// behind them.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transfer/progress_texts.h"
#include "transfer/transfer.h"
#include "transfer/transfer_progress.h"

namespace tevra::test {
namespace {

using std::chrono::seconds;

// A duration shows as m:ss below an hour and as h:mm:ss from 3600 seconds on, with hours never
// wrapping at a day (90000 s gives 25:00:00); a negative duration shows as 0:00.
TEST(ProgressTexts, Durations) {
  const struct {
    long long seconds;
    const char* text;
  } table[] = {{0, "0:00"},         {9, "0:09"},         {59, "0:59"},      {60, "1:00"},
               {754, "12:34"},      {3599, "59:59"},     {3600, "1:00:00"}, {3661, "1:01:01"},
               {86399, "23:59:59"}, {90000, "25:00:00"}, {-5, "0:00"}};
  for (const auto& row : table)
    EXPECT_EQ(DurationText(seconds(row.seconds)), row.text) << row.seconds;
}

TEST(ProgressTexts, DownloadSummaries) {
  const struct {
    // The figures run in brace order as lines, bytes, lines left out of the pane, whether the raw
    // data went unsaved, the capture's byte cap, the line errors and, last, whether the report
    // went unsaved.
    DownloadEnding ending;
    DownloadFigures figures;
    // Each clause beyond the counts follows a semicolon, in the order the last row shows: pane
    // full, raw data unsaved, line errors; and in the row before it, the cap, then the unsaved
    // report.
    const char* text;
  } table[] = {
      {DownloadEnding::kEndMark, {3, 19, 0, false, {}, {}}, "下载结束 (结束标志): 3 行, 19 字节"},
      {DownloadEnding::kTimeOut, {0, 0, 0, false, {}, {}}, "下载结束 (超时): 0 行, 0 字节"},
      {DownloadEnding::kFailure,
       {12345, 1000000, 0, false, {}, {}},
       "下载结束 (失败): 12345 行, 1000000 字节"},
      {DownloadEnding::kStopped, {2, 30, 0, false, {}, {}}, "下载结束 (已停止): 2 行, 30 字节"},
      {DownloadEnding::kEndMark,
       {1, 5, 0, true, {}, {}},
       "下载结束 (结束标志): 1 行, 5 字节; 未保存原始数据"},
      {DownloadEnding::kEndMark,
       {17, 1200004, 4, false, {}, {}},
       "下载结束 (结束标志): 17 行, 1200004 字节; 文本已满, 4 行未显示"},
      {DownloadEnding::kTimeOut,
       {2, 300000000, 0, false, 268435456, {}},
       "下载结束 (超时): 2 行, 300000000 字节; 原始数据已达上限, 只保存了前 268435456 字节"},
      // The capture is kept, its report is not: both limits are said.
      {DownloadEnding::kEndMark,
       {2, 300000000, 0, false, 268435456, {}, true},
       "下载结束 (结束标志): 2 行, 300000000 字节; 原始数据已达上限, 只保存了前 268435456 字节; "
       "原始数据的报告未能保存"},
      // Framing and parity counts of 0 say nothing (overruns and breaks are for the
      // report); a device that counts nothing says nothing.
      {DownloadEnding::kEndMark,
       {1, 5, 0, false, {}, win::CommLineErrors{0, 0, 3, 1}},
       "下载结束 (结束标志): 1 行, 5 字节"},
      {DownloadEnding::kTimeOut,
       {1, 5, 0, false, {}, win::CommLineErrors{4, 0, 0, 0}},
       "下载结束 (超时): 1 行, 5 字节; 线路错误 帧 4, 校验 0, 请检查波特率和奇偶校验"},
      {DownloadEnding::kFailure,
       {1, 5, 2, true, {}, win::CommLineErrors{0, 17, 0, 0}},
       "下载结束 (失败): 1 行, 5 字节; 文本已满, 2 行未显示; 未保存原始数据; 线路错误 帧 0, "
       "校验 17, 请检查波特率和奇偶校验"},
  };
  // Each row goes through DownloadSummaryText alone, so no transfer or pane is involved.
  for (const auto& row : table) EXPECT_EQ(DownloadSummaryText(row.ending, row.figures), row.text);
}

TEST(ProgressTexts, RunningAndFinishedTransfers) {
  EXPECT_EQ(DownloadProgressText(0, 0, seconds(0)), "下载中: 0 行, 0 字节, 0:00");
  EXPECT_EQ(DownloadProgressText(1234, 56789, seconds(3725)),
            "下载中: 1234 行, 56789 字节, 1:02:05");
  // The time left goes through the same duration text, so 95 s reads 1:35.
  EXPECT_EQ(UploadProgressText(3, 120, seconds(95)), "上传中: 第 3/120 行, 约剩 1:35");
  EXPECT_EQ(UploadSummaryText(UploadEnding::kDone, 120, 4567),
            "上传结束 (完成): 120 行, 4567 字节");
  EXPECT_EQ(UploadSummaryText(UploadEnding::kFailure, 7, 300), "上传结束 (失败): 7 行, 300 字节");
  EXPECT_EQ(UploadSummaryText(UploadEnding::kStopped, 0, 0), "上传结束 (已停止): 0 行, 0 字节");
}

// The lines the user sees, the bytes that go on the wire, the time they take.
TEST(UploadProgressCounts, LinesBytesAndTimeLeft) {
  const struct {
    const char* name;
    std::string text;
    std::size_t lines;
    // Each piece keeps its CR and goes out with CR LF appended: "A\r\nB" gives "A\r" plus 2 and
    // "B" plus 2, 7 bytes, while a final empty piece adds 2 bytes but no line. Summary only echoes
    // the byte figure it is given.
    std::uint64_t wireBytes;
  } table[] = {
      {"Empty", "", 0, 0},
      {"OneLine", "A", 1, 3},
      {"FinalBreakAddsNoLine", "A\r\nB\r\n", 2, 10},
      {"NoFinalBreak", "A\r\nB", 2, 7},
      {"OnlyBreak", "\r\n", 1, 5},
      {"BlankLineCounts", "A\r\n\r\nB", 3, 10},
      {"LeadByteSwallowsTheBreak", "A\x81\n", 1, 5},
  };
  CommSettings settings;
  settings.m_nDelay = 0;
  for (const auto& row : table) {
    std::vector<std::string> pieces;
    // The lead-byte row stays one piece, since the LF after 0x81 is taken as part of that
    // double-byte character, not as a break.
    SplitText(pieces, row.text, "\n");
    UploadProgress progress(pieces, settings);
    EXPECT_EQ(progress.Lines(), row.lines) << row.name;
    EXPECT_EQ(progress.Summary(UploadEnding::kDone, row.wireBytes),
              "上传结束 (完成): " + std::to_string(row.lines) + " 行, " +
                  std::to_string(row.wireBytes) + " 字节")
        << row.name;
  }
}

// Only what left the port counts: the bytes themselves, and the lines all of whose
// bytes (CR LF included) left. A count beyond the text is the text.
TEST(UploadProgressCounts, SummaryCountsOnlyWhatLeftThePort) {
  const struct {
    const char* text;
    std::uint64_t sent;
    // With "A\r\nBB\r\nC" the pieces go out as 4, 5 and 3 bytes, so a line counts once the running
    // total reaches 4, 9 or 12; 8 bytes is still one line, and 100 is held to the text's 12.
    const char* summary;
  } table[] = {
      {"A\r\nBB\r\nC", 0, "上传结束 (失败): 0 行, 0 字节"},
      {"A\r\nBB\r\nC", 3, "上传结束 (失败): 0 行, 3 字节"},
      {"A\r\nBB\r\nC", 4, "上传结束 (失败): 1 行, 4 字节"},
      {"A\r\nBB\r\nC", 8, "上传结束 (失败): 1 行, 8 字节"},
      {"A\r\nBB\r\nC", 9, "上传结束 (失败): 2 行, 9 字节"},
      {"A\r\nBB\r\nC", 12, "上传结束 (失败): 3 行, 12 字节"},
      {"A\r\nBB\r\nC", 100, "上传结束 (失败): 3 行, 12 字节"},
      // The CR LF of the empty last piece belongs to the line before it.
      {"A\r\nB\r\n", 8, "上传结束 (失败): 2 行, 8 字节"},
      {"", 0, "上传结束 (失败): 0 行, 0 字节"},
  };
  CommSettings settings;
  for (const auto& row : table) {
    std::vector<std::string> pieces;
    SplitText(pieces, row.text, "\n");
    const UploadProgress progress(pieces, settings);
    EXPECT_EQ(progress.Summary(UploadEnding::kFailure, row.sent), row.summary)
        << row.text << " " << row.sent;
  }
}

TEST(UploadProgressCounts, TimeLeftCountsFrameBitsAndDelays) {
  std::vector<std::string> pieces;
  // The pieces are 93 x bytes plus CR, 96 on the wire with CR LF, and 98 y bytes, 100 on the wire;
  // 196 in all.
  SplitText(pieces, std::string(93, 'x') + "\r\n" + std::string(98, 'y'), "\n");  // 96 + 100 bytes
  const struct {
    const char* baud;
    const char* dataBits;
    const char* parity;
    const char* stopBits;
    int delay;
    // Frame bits are start bit plus data bits plus one parity bit unless None plus stop bits:
    // 1+8+0+1 gives 10, 1+7+1+2 gives 11, 1+8+1+1 gives 11.
    unsigned frameBits;
    double first;   // seconds left before the first piece
    // Time left is the remaining wire bytes times frame bits over baud, plus one delay for each
    // gap between pieces still ahead; 500 ms is counted before the first piece and not before the
    // last.
    double second;  // before the second
  } table[] = {
      {"9600", "8", "None", "1", 0, 10, 196 * 10 / 9600.0, 100 * 10 / 9600.0},
      {"1200", "7", "Even", "2", 0, 11, 196 * 11 / 1200.0, 100 * 11 / 1200.0},
      {"1200", "8", "Odd", "1", 500, 11, 196 * 11 / 1200.0 + 0.5, 100 * 11 / 1200.0},
  };
  for (const auto& row : table) {
    CommSettings settings;
    settings.m_strBaudRate = row.baud;
    settings.m_strByteSize = row.dataBits;
    settings.m_strParity = row.parity;
    settings.m_strStopBits = row.stopBits;
    settings.m_nDelay = row.delay;
    EXPECT_EQ(FrameBits(settings), row.frameBits) << row.baud;
    UploadProgress progress(pieces, settings);
    EXPECT_NEAR(progress.TimeLeft(0).count(), row.first, 1e-9) << row.baud;
    EXPECT_NEAR(progress.TimeLeft(1).count(), row.second, 1e-9) << row.baud;
    // Past the last piece nothing remains, whatever the settings.
    EXPECT_EQ(progress.TimeLeft(2).count(), 0.0);
  }
}

}  // namespace
}  // namespace tevra::test
