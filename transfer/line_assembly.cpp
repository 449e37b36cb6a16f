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
  pending_.push_back(static_cast<char>(byte));
  ++received_;
  if (byte != kCR) return Step::kMore;

  line_.clear();
  for (const char c : pending_) {
    const auto b = static_cast<unsigned char>(c);
    if (b != kLF && b != kCR) line_.push_back(c);
  }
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
