/*
 * Keeps the pane's byte total in a Tally that the view and each block's Share hold together. A
 * Share adds its count when it is made and subtracts it when it is deleted. Replacing or deleting
 * a block's data therefore corrects the total with no rescan, and Recount rebuilds only the shares
 * of the blocks a change touched.
 */
#include "view/block_bytes.h"

#include <QTextBlock>
#include <QTextDocument>

#include "platform/mbcs/pane_codec.h"

namespace tevra {

BlockBytes::BlockBytes() : tally_(std::make_shared<Tally>()) {}

BlockBytes::Share::Share(std::shared_ptr<Tally> tally, std::size_t bytes, bool isLong)
    : tally_(std::move(tally)), bytes_(bytes), long_(isLong) {
  tally_->total += bytes_;
  if (long_) ++tally_->longBlocks;
}

BlockBytes::Share::~Share() {
  tally_->total -= bytes_;
  if (long_) --tally_->longBlocks;
}

std::size_t BlockBytes::Of(const QTextBlock& block) {
  const auto* share = static_cast<const Share*>(block.userData());
  // A block with no user data yet counts as zero bytes.
  return share ? share->bytes() : 0;
}

void BlockBytes::Recount(QTextDocument* document, int from, int added) {
  QTextBlock block = document->findBlock(from);
  QTextBlock last = document->findBlock(from + added);
  // A position past the end finds no block, so the recount runs up to the last block; if the start
  // is invalid too, only the last block is counted.
  if (!last.isValid()) last = document->lastBlock();
  if (!block.isValid()) block = last;
  for (; block.isValid(); block = block.next()) {
    // CR LF for every block but the last.
    std::size_t bytes = block.next().isValid() ? 2 : 0;
    for (QChar ch : block.text()) bytes += mbcs::PaneCharBytes(ch);
    // Replacing the share subtracts the old count as it is deleted.
    block.setUserData(new Share(tally_, bytes, block.length() - 1 > kLongBlock));
    if (block == last) break;
  }
}

}  // namespace tevra
