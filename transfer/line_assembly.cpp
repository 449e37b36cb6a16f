#include "transfer/line_assembly.h"

#include <algorithm>

namespace tevra {
namespace {

constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kEndMark = 0x1A;

}  // namespace

LineAssembly::Step LineAssembly::Take(unsigned char byte) {
  if (firstByte_) {
    firstByte_ = false;
    if (byte == kLF) return Step::kMore;  // the tail of the instrument's previous line end
  }
  if (byte == kEndMark) return Step::kEndMark;
  if (byte != kCR && byte != kLF) {
    // Bytes beyond the limit are not received as far as the offsets go: the line's
    // kept part is what the pane gets.
    if (pending_.size() >= kLineLimit) return Step::kMore;
    pending_.push_back(static_cast<char>(byte));
  }
  ++received_;
  if (byte != kCR) return Step::kMore;

  line_.swap(pending_);
  line_ += "\r\n";
  pending_.clear();
  if (firstLine_) {
    firstLine_ = false;
    offset_.reset();
  } else {
    // The offset counts the bytes received before this CR. With LF in the line ends it
    // lies at or beyond the end of this session's lines, so the line is appended; with
    // CR alone it would fall short and split an earlier line, so the line goes after
    // everything this session has inserted.
    offset_ = std::max(received_ - 1, inserted_);
  }
  inserted_ += line_.size();
  return Step::kLine;
}

}  // namespace tevra
