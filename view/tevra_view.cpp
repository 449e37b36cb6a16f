#include "view/tevra_view.h"

#include <chrono>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/mbcs/pane_codec.h"
#include "view/tevra_doc.h"

namespace tevra {

CTEVRAView* g_pView = nullptr;

namespace {

// How long painting waits while a worker streams pane operations in.
constexpr std::chrono::milliseconds kPaintInterval{20};

// The characters of text that fit into room bytes, cut between characters (a line
// break is one character of two bytes, so CR LF is never cut).
QString FitToRoom(const QString& text, std::size_t room) {
  std::size_t used = 0;
  qsizetype count = 0;
  for (QChar ch : text) {
    const std::size_t bytes = mbcs::PaneCharBytes(ch);
    if (used + bytes > room) break;
    used += bytes;
    ++count;
  }
  return count == text.size() ? text : text.left(count);
}

// Whether a key press types its text, judged as Qt's own editors judge it, so that
// every key that would type anything is typed through InsertTyped: Ctrl with a key
// is a command, AltGr (Ctrl+Alt) is typing; a text that starts with a control
// character (Escape, Backspace) types nothing; any other character types, whatever
// follows it.
bool TypesText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
    return false;
  return text[0] == u'\t' || text[0].category() != QChar::Other_Control;
}

std::size_t BytesOf(QStringView text) {
  std::size_t bytes = 0;
  for (QChar ch : text) bytes += mbcs::PaneCharBytes(ch);
  return bytes;
}

}  // namespace

CTEVRAView::CTEVRAView(QWidget* parent) : QPlainTextEdit(parent) {
  LoadCommSettings();
  g_pView = this;

  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // The whole text stays visibly selected during an upload, also without focus.
  QPalette colours = palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
    colours.setBrush(QPalette::Inactive, role, colours.brush(QPalette::Active, role));
  }
  setPalette(colours);
  UpdateTabStops();

  connect(document(), &QTextDocument::contentsChange, this, &CTEVRAView::OnContentsChange);

  m_paintHold.setSingleShot(true);
  m_paintHold.setInterval(kPaintInterval);
  connect(&m_paintHold, &QTimer::timeout, this, [this] { setUpdatesEnabled(true); });
}

CTEVRAView::~CTEVRAView() = default;

void CTEVRAView::SetDocument(CTEVRADoc* doc) { m_pDoc = doc; }

CommSettings CTEVRAView::CopyCommSettings() const {
  std::lock_guard lock(m_settingsMutex);
  return static_cast<const CommSettings&>(*this);
}

void CTEVRAView::StoreCommSettings(const CommSettings& settings) {
  std::lock_guard lock(m_settingsMutex);
  static_cast<CommSettings&>(*this) = settings;
}

void CTEVRAView::OnContentsChange(int from, int removed, int added) {
  m_blockBytes.Recount(document(), from, added);
  if (removed == 0 && added == 0) return;
  if (m_pDoc) {
    m_pDoc->SetModifiedFlag(true);
  } else {
    m_bModified = true;
  }
}

void CTEVRAView::UpdateTabStops() {
  setTabStopDistance(8 * QFontMetricsF(font()).averageCharWidth());
}

void CTEVRAView::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) UpdateTabStops();
  if (event->type() == QEvent::ReadOnlyChange) emit readOnlyChanged(isReadOnly());
}

void CTEVRAView::SetWholeText(std::string_view bytes) {
  setPlainText(mbcs::BytesToPane(bytes.substr(0, kTextLimit)));
}

std::size_t CTEVRAView::RoomForInsert() const {
  const std::size_t selected = BytesOf(textCursor().selectedText());
  const std::size_t kept = TextLength() - selected;
  return kept >= kTextLimit ? 0 : kTextLimit - kept;
}

void CTEVRAView::InsertTyped(const QString& text) {
  const QString fit = FitToRoom(mbcs::ReplaceUnencodable(text), RoomForInsert());
  if (fit.isEmpty()) return;
  QTextCursor cursor = textCursor();
  cursor.insertText(fit);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void CTEVRAView::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  // Enter always makes a line break (CR LF); Qt's Shift+Enter line separator has no
  // bytes in the document.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    InsertTyped(QStringLiteral("\n"));
    event->accept();
    return;
  }
  if (TypesText(*event)) {
    InsertTyped(event->text());
    event->accept();
    return;
  }
  // Moving, deleting and the shortcuts are Qt's; the key's text is not passed on, so
  // nothing a key carries reaches the pane past the mapping and the limit above.
  QKeyEvent bare(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                 event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                 event->isAutoRepeat(), event->count(), event->device());
  QPlainTextEdit::keyPressEvent(&bare);
  event->setAccepted(bare.isAccepted());
}

void CTEVRAView::inputMethodEvent(QInputMethodEvent* event) {
  if (event->commitString().isEmpty() || isReadOnly()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  const QString fit = FitToRoom(mbcs::ReplaceUnencodable(event->commitString()), RoomForInsert());
  QInputMethodEvent fitted(event->preeditString(), event->attributes());
  fitted.setCommitString(fit, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&fitted);
}

void CTEVRAView::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText() && !isReadOnly()) InsertTyped(source->text());
}

}  // namespace tevra
