// The text pane operations. Each body runs on the user-interface thread; a worker that
// calls one waits until it is done.
#include <algorithm>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/mbcs/pane_codec.h"
#include "platform/ui/ui_thread.h"
#include "view/tevra_doc.h"
#include "view/tevra_view.h"

namespace tevra {

// A download hands the pane a line at a time, many thousand lines a second; painting
// after each of them would make painting the pace of the download. Operations that
// come from a worker therefore hold painting back for a short moment after the first
// of them, and the pane then shows everything that arrived meanwhile at once. The
// operations themselves still run at once and in order.
void CTEVRAView::RunPaneOperation(const std::function<void()>& operation) {
  if (OnUiThread()) {
    operation();
    return;
  }
  RunOnUiThread([&] {
    HoldPainting();
    operation();
  });
}

void CTEVRAView::HoldPainting() {
  if (m_paintHold.isActive()) return;
  setUpdatesEnabled(false);
  m_paintHold.start();
}

// A read-only pane belongs to the download that holds it: a second download's clear
// must not take away the lines it has received, nor move the caret it appends at.
void CTEVRAView::ClearText() {
  RunPaneOperation([this] {
    if (isReadOnly()) return;
    SelectAll();
    ScrollToCaret();
    textCursor().removeSelectedText();
  });
}

void CTEVRAView::SelectAll() {
  RunPaneOperation([this] {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
  });
}

void CTEVRAView::SetCaret(std::size_t offset) {
  RunPaneOperation([this, offset] {
    QTextCursor cursor(document());
    if (offset >= TextLength()) {
      cursor.movePosition(QTextCursor::End);
    } else {
      cursor.setPosition(PositionOfOffset(offset));
    }
    setTextCursor(cursor);
  });
}

// The character position that byte offset falls on; an offset inside a double-byte
// character or between CR and LF means the character itself. Walks the blocks from
// whichever end is nearer, so offsets near the end (where a download writes) are cheap.
int CTEVRAView::PositionOfOffset(std::size_t offset) const {
  QTextBlock block;
  std::size_t blockStart = 0;
  if (offset < TextLength() / 2) {
    block = document()->firstBlock();
    while (block.next().isValid() && blockStart + BlockBytes::Of(block) <= offset) {
      blockStart += BlockBytes::Of(block);
      block = block.next();
    }
  } else {
    block = document()->lastBlock();
    blockStart = TextLength() - BlockBytes::Of(block);
    while (blockStart > offset && block.previous().isValid()) {
      block = block.previous();
      blockStart -= BlockBytes::Of(block);
    }
  }
  const QString text = block.text();
  std::size_t at = blockStart;
  int index = 0;
  while (index < text.size()) {
    const std::size_t next = at + mbcs::PaneCharBytes(text[index]);
    if (next > offset) break;
    at = next;
    ++index;
  }
  return block.position() + index;
}

// The reverse of PositionOfOffset, walking from whichever end is nearer.
std::size_t CTEVRAView::OffsetOfPosition(int position) const {
  const QTextBlock block = document()->findBlock(position);
  std::size_t blockStart = 0;
  if (block.blockNumber() < document()->blockCount() / 2) {
    for (QTextBlock b = document()->firstBlock(); b.isValid() && b != block; b = b.next())
      blockStart += BlockBytes::Of(b);
  } else {
    blockStart = TextLength();
    for (QTextBlock b = document()->lastBlock(); b.isValid(); b = b.previous()) {
      blockStart -= BlockBytes::Of(b);
      if (b == block) break;
    }
  }
  const QString text = block.text();
  const int index = std::min<int>(position - block.position(), static_cast<int>(text.size()));
  for (int i = 0; i < index; ++i) blockStart += mbcs::PaneCharBytes(text[i]);
  return blockStart;
}

std::size_t CTEVRAView::CaretOffset() const { return OffsetOfPosition(textCursor().position()); }

void CTEVRAView::SelectBytes(std::size_t from, std::size_t to) {
  QTextCursor cursor(document());
  const auto position = [this](std::size_t offset) {
    return offset >= TextLength() ? document()->characterCount() - 1 : PositionOfOffset(offset);
  };
  cursor.setPosition(position(from));
  cursor.setPosition(position(to), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
  // A selection that wraps over more screen lines than the pane shows: its first line
  // is what the user looks for, so it comes into sight, the caret's end perhaps not.
  QTextCursor start(document());
  start.setPosition(position(from));
  QScrollBar* bar = verticalScrollBar();
  while (cursorRect(start).top() < 0 && bar->value() > bar->minimum())
    bar->setValue(bar->value() - 1);
}

void CTEVRAView::ScrollToCaret() {
  RunPaneOperation([this] { ensureCursorVisible(); });
}

void CTEVRAView::InsertAtCaret(std::string_view text) {
  RunPaneOperation([this, text] {
    QString pane = mbcs::BytesToPane(text);
    const std::size_t room = RoomForInsert();
    std::size_t used = 0;
    qsizetype fits = 0;
    for (; fits < pane.size(); ++fits) {
      used += mbcs::PaneCharBytes(pane[fits]);
      if (used > room) break;
    }
    pane.truncate(fits);
    // Switching the history off drops it: the text is not undoable, and no older step
    // of the user's could be undone at offsets that no longer hold.
    VetForeignText();
    const OwnEdit own(*this);
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor = textCursor();
    cursor.insertText(pane);
    setTextCursor(cursor);
    document()->setUndoRedoEnabled(true);
  });
}

void CTEVRAView::SetReadOnly(bool readOnly) {
  RunPaneOperation([this, readOnly] {
    const bool changed = readOnly != isReadOnly();
    setReadOnly(readOnly);
    if (changed) emit downloadHoldChanged(readOnly);
  });
}

bool CTEVRAView::IsTextModified() {
  bool modified = false;
  RunPaneOperation([this, &modified] { modified = m_pDoc ? m_pDoc->IsModified() : m_bModified; });
  return modified;
}

// The operations inside find themselves on the user-interface thread and run directly.
void CTEVRAView::RunTogether(const std::function<void()>& steps) { RunPaneOperation(steps); }

std::string CTEVRAView::GetWholeText() {
  std::string bytes;
  RunPaneOperation([this, &bytes] {
    VetForeignText();
    bytes = mbcs::PaneToBytes(document()->toRawText());
  });
  return bytes;
}

}  // namespace tevra
