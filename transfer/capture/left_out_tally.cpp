/*
 * Bytes read minus what the pane shows (paired LFs, line bytes, end mark), never below zero.
 */
#include "transfer/capture/left_out_tally.h"

namespace tevra {

std::uint64_t LeftOutTally::LeftOut(bool endMark) const {
  const std::uint64_t shown = shownLineEndLfs_.value_or(lineEndLfs_) + lineBytes_ +
                              (endMark && read_ > 0 ? 1 : 0);
  return read_ > shown ? read_ - shown : 0;
}

}  // namespace tevra
