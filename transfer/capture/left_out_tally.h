#pragma once
// How many of a download's bytes never reached the pane, for the capture's report.
//
// Counted from outside the line assembly, from what a receive loop sees: every byte it
// read, and every line it handed to the pane. A line "abc\r\n" in the pane stands for
// the bytes a, b, c and the CR that ended it, plus one LF beside that CR when the
// instrument sent one (after it for CR LF, before it for LF CR; a CR alone also becomes
// CR LF in the pane). So
//
//   left out = bytes read - the end mark - LFs paired with a CR - (content + CR) of
//              every line inserted - what the pane itself could not take
//
// which counts an LF that is not part of a line end (lines ended by LF alone), an
// unfinished last line at a time-out or failure, bytes of an over-long line that a
// line bound cut off, and, given the pane's length at the end, the bytes beyond its
// size limit (counted as pane bytes). An LF as the very first byte ends the
// instrument's previous line (the line assembly skips it as such) and counts as a line
// end, not as lost data. The end mark is a signal, not data, and is not counted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tevra {

class LeftOutTally {
 public:
  void Read(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char b = bytes[i];
      bool paired = false;
      if (b == kLF) paired = read_ == 0 || (previous_ == kCR && !previousPaired_);
      else if (b == kCR) paired = previous_ == kLF && !previousPaired_;
      if (paired) ++lineEndLfs_;
      previous_ = b;
      previousPaired_ = paired;
      ++read_;
    }
  }
  // A line as handed to the pane, with its CR LF.
  void Inserted(std::string_view line) {
    ++lines_;
    paneBytes_ += line.size();
    if (!line.empty()) lineBytes_ += line.size() - 1;
  }

  std::uint64_t Lines() const { return lines_; }
  // endMark: the download ended on the end mark (the last byte read). paneLength: the
  // bytes the pane holds at the end, when the caller knows them; a pane that could not
  // take all the lines holds fewer than were inserted, and each byte it refused counts.
  std::uint64_t LeftOut(bool endMark, std::optional<std::uint64_t> paneLength = {}) const;

 private:
  std::uint64_t read_ = 0;
  std::uint64_t lineEndLfs_ = 0;
  std::uint64_t lines_ = 0;
  std::uint64_t lineBytes_ = 0;
  std::uint64_t paneBytes_ = 0;
  static constexpr unsigned char kLF = 0x0A;
  static constexpr unsigned char kCR = 0x0D;
  unsigned char previous_ = 0;
  bool previousPaired_ = false;  // the previous byte, a CR or LF, already has its partner
};

}  // namespace tevra
