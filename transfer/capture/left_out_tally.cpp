#include "transfer/capture/left_out_tally.h"

namespace tevra {

std::uint64_t LeftOutTally::LeftOut(bool endMark, std::optional<std::uint64_t> paneLength) const {
  std::uint64_t shown = lineEndLfs_ + lineBytes_ + (endMark && read_ > 0 ? 1 : 0);
  if (paneLength && *paneLength < paneBytes_) {
    const std::uint64_t refused = paneBytes_ - *paneLength;
    shown = shown > refused ? shown - refused : 0;
  }
  return read_ > shown ? read_ - shown : 0;
}

}  // namespace tevra
