#pragma once
// The pane's length in bytes, kept up to date block by block so that reading it costs
// nothing: each text block carries the bytes it stands for (its text, plus CR LF unless
// it is the last block), and a block that the editor deletes takes its share with it.
#include <QTextBlockUserData>

#include <cstddef>
#include <memory>

class QTextBlock;
class QTextDocument;

namespace tevra {

class BlockBytes {
 public:
  BlockBytes();
  // A block of more characters than this is a long block (see LongBlocks).
  static constexpr int kLongBlock = 4096;

  std::size_t Total() const { return tally_->total; }
  // How many blocks hold more than kLongBlock characters.
  std::size_t LongBlocks() const { return tally_->longBlocks; }
  // Counts again every block from the one at position from to the one at
  // from + added, after the document reported that change.
  void Recount(QTextDocument* document, int from, int added);
  // The bytes of one block as last counted (0 for a block not yet counted).
  static std::size_t Of(const QTextBlock& block);

 private:
  struct Tally {
    std::size_t total = 0;
    std::size_t longBlocks = 0;
  };
  class Share : public QTextBlockUserData {
   public:
    Share(std::shared_ptr<Tally> tally, std::size_t bytes, bool isLong);
    ~Share() override;
    std::size_t bytes() const { return bytes_; }

   private:
    // Shared: the editor deletes its blocks after the view that owns this is gone.
    std::shared_ptr<Tally> tally_;
    std::size_t bytes_;
    bool long_;
  };

  std::shared_ptr<Tally> tally_;
};

}  // namespace tevra
