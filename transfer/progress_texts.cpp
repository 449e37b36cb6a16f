/*
 * Builds the status bar's texts for download and upload progress and summaries, joining decimal
 * counts, ending names and durations with fixed phrases.
 */
#include "transfer/progress_texts.h"

#include <cstdio>

namespace tevra {
namespace {

const char* EndingText(DownloadEnding ending) {
  switch (ending) {
    case DownloadEnding::kEndMark:
      return "结束标志";
    case DownloadEnding::kTimeOut:
      return "超时";
    case DownloadEnding::kFailure:
      return "失败";
    case DownloadEnding::kStopped:
      return "已停止";
  }
  // Reached only for a value outside the enum; the summary then shows empty parentheses.
  return "";
}

const char* EndingText(UploadEnding ending) {
  switch (ending) {
    case UploadEnding::kDone:
      return "完成";
    case UploadEnding::kFailure:
      return "失败";
    case UploadEnding::kStopped:
      return "已停止";
  }
  return "";
}

std::string Number(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::string DurationText(std::chrono::seconds duration) {
  // Negative durations show as 0:00.
  const long long total = duration.count() < 0 ? 0 : duration.count();
  char text[32];
  // Under an hour, 125 s gives "2:05"; from 3600 on, 3725 s gives "1:02:05", with minutes wrapping
  // at 60.
  if (total < 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  }
  return text;
}

std::string DownloadProgressText(std::size_t lines, std::uint64_t bytes,
                                 std::chrono::seconds elapsed) {
  // The elapsed time goes through DurationText, so 90 s shows as 1:30.
  return "下载中: " + Number(lines) + " 行, " + Number(bytes) + " 字节, " + DurationText(elapsed);
}

std::string DownloadSummaryText(DownloadEnding ending, const DownloadFigures& figures) {
  std::string text = std::string("下载结束 (") + EndingText(ending) +
                     "): " + Number(figures.lines) + " 行, " + Number(figures.bytes) + " 字节";
  // Lines left out are mentioned only when there is at least one.
  if (figures.linesLeftOut > 0) text += "; 文本已满, " + Number(figures.linesLeftOut) + " 行未显示";
  // The size-limit and report clauses are added only for a capture that was saved.
  if (figures.captureMissing) {
    text += "; 未保存原始数据";
  } else {
    if (figures.capturedOnly)
      text += "; 原始数据已达上限, 只保存了前 " + Number(*figures.capturedOnly) + " 字节";
    if (figures.reportMissing) text += "; 原始数据的报告未能保存";
  }
  const auto& errors = figures.errors;
  // Overrun and break counts are never shown here, and a missing errors value adds nothing.
  if (errors && (errors->frame != 0 || errors->parity != 0))
    text += "; 线路错误 帧 " + Number(errors->frame) + ", 校验 " + Number(errors->parity) +
            ", 请检查波特率和奇偶校验";
  return text;
}

std::string UploadProgressText(std::size_t line, std::size_t lines, std::chrono::seconds left) {
  return "上传中: 第 " + Number(line) + "/" + Number(lines) + " 行, 约剩 " + DurationText(left);
}

std::string UploadSummaryText(UploadEnding ending, std::size_t lines, std::uint64_t bytes) {
  return std::string("上传结束 (") + EndingText(ending) + "): " + Number(lines) + " 行, " +
         Number(bytes) + " 字节";
}

}  // namespace tevra
