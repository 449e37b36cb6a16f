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
// unfinished last line at a time-out or failure, and every byte of the lines that the
// pane had no room for, their line ends included: from the line that did not fit on,
// only the lines already inserted or waiting to be count as shown. An LF as the very
// first byte ends the instrument's previous line (the line assembly skips it as such)
// and counts as a line end, not as lost data. The end mark is a signal, not data, and
// is not counted.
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
    if (!line.empty()) lineBytes_ += line.size() - 1;
  }

  // The line just completed by the CR read last did not fit into the pane: neither it
  // nor any line after it goes in. Call once, at that line.
  void PaneFull() {
    // An LF paired with this CR (LF CR) belongs to the line left out.
    shownLineEndLfs_ = lineEndLfs_ - (previous_ == kCR && previousPaired_ ? 1 : 0);
  }

  std::uint64_t Lines() const { return lines_; }
  // endMark: the download ended on the end mark (the last byte read).
  std::uint64_t LeftOut(bool endMark) const;

 private:
  std::uint64_t read_ = 0;
  std::uint64_t lineEndLfs_ = 0;
  std::uint64_t lines_ = 0;
  std::uint64_t lineBytes_ = 0;
  std::optional<std::uint64_t> shownLineEndLfs_;  // from PaneFull on
  static constexpr unsigned char kLF = 0x0A;
  static constexpr unsigned char kCR = 0x0D;
  unsigned char previous_ = 0;
  bool previousPaired_ = false;  // the previous byte, a CR or LF, already has its partner
};

}  // namespace tevra
