#pragma once
// The bytes of a download made into lines, one byte at a time as they are read. Kept
// apart from the port and the pane so that any byte stream can be fed to it.
#include <cstddef>
#include <optional>
#include <string>

#include "transfer/text_pane.h"

namespace tevra {

class LineAssembly {
 public:
  // The most bytes of one line that are kept: as much as the pane holds in all, so a
  // line cut to it can never go into the pane whole. Line noise without a CR must not
  // grow the buffer without end.
  static constexpr std::size_t kLineLimit = kPaneTextLimit;

  enum class Step { kMore, kLine, kEndMark };

  // Takes the next byte read. kLine: a CR completed a line (see line() and offset());
  // of a line longer than kLineLimit the first kLineLimit bytes are kept.
  // kEndMark: the instrument's end mark; it is not taken and the download is over.
  Step Take(unsigned char byte);

  // After kLine: the line's bytes without CR and LF, followed by CR LF.
  const std::string& line() const { return line_; }
  // After kLine: where in the pane the line goes, counting every earlier line as
  // inserted. None for the first line, which goes where clearing the pane left the
  // caret.
  std::optional<std::size_t> offset() const { return offset_; }

 private:
  std::string pending_;  // the kept bytes since the previous CR, without CR and LF
  std::string line_;
  std::optional<std::size_t> offset_;
  std::size_t received_ = 0;  // bytes taken into lines this session
  std::size_t inserted_ = 0;  // bytes of completed lines this session
  bool firstByte_ = true;
  bool firstLine_ = true;
};

}  // namespace tevra
