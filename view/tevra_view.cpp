#include "view/tevra_view.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/mbcs/pane_codec.h"
#include "view/pane_clipboard.h"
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

// Qt's wrap at word boundaries looks for a boundary up to the end of the block for
// every screen line it breaks, so a long run without one (line noise, a record without
// a CR) costs the square of its length: a megabyte took minutes and held the window,
// its stop button included. While the pane holds a long block it wraps anywhere,
// which costs the length alone; otherwise at word boundaries, as an edit control does.
// Called before the document lays the change out, so the new text is laid out once,
// in the mode it needs.
void CTEVRAView::UpdateWrapMode() {
  const QTextOption::WrapMode mode = m_blockBytes.LongBlocks() > 0
                                         ? QTextOption::WrapAnywhere
                                         : QTextOption::WrapAtWordBoundaryOrAnywhere;
  if (wordWrapMode() != mode) setWordWrapMode(mode);
}

// Only the pane's own stand-ins stand for bytes, whatever way text came in: the pane
// marks what it puts in itself (loading, a download, typing, its own clipboard, an input
// method's commit, its history). Anything else (a screen reader setting the text through
// the accessibility interface, Qt's own editing) is vetted just after this change is
// laid out, and at the latest before the text is taken as bytes.
void CTEVRAView::OnContentsChange(int from, int removed, int added) {
  m_blockBytes.Recount(document(), from, added);
  UpdateWrapMode();
  if (removed == 0 && added == 0) return;
  if (added > 0 && m_ownEdits == 0) {
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(std::min(from + added, document()->characterCount() - 1),
                      QTextCursor::KeepAnchor);
    m_foreign.push_back(range);
    // Not here: the document is still in the middle of this change.
    if (m_foreign.size() == 1)
      QMetaObject::invokeMethod(this, &CTEVRAView::VetForeignText, Qt::QueuedConnection);
  }
  if (m_pDoc) {
    m_pDoc->SetModifiedFlag(true);
  } else {
    m_bModified = true;
  }
}

void CTEVRAView::VetForeignText() {
  if (m_foreign.empty()) return;
  // Where the look-alikes are, all found first: each becomes one character, so the
  // positions hold while they are replaced.
  std::vector<int> found;
  for (const QTextCursor& range : std::exchange(m_foreign, {})) {
    const QString text = range.selectedText();
    for (qsizetype i = 0; i < text.size(); ++i)
      if (mbcs::StandInByte(text[i]) >= 0)
        found.push_back(range.selectionStart() + static_cast<int>(i));
  }
  if (found.empty()) return;
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  const OwnEdit own(*this);
  QTextCursor edit(document());
  // One step with the change that brought the text, so that undo takes both back.
  edit.joinPreviousEditBlock();
  for (int at : found) {
    edit.setPosition(at);
    edit.setPosition(at + 1, QTextCursor::KeepAnchor);
    edit.insertText(QStringLiteral("?"));
  }
  edit.endEditBlock();
}

void CTEVRAView::Undo() {
  const OwnEdit own(*this);
  VetForeignText();
  undo();
}

// Qt's menu, with its undo and redo as the pane's own changes.
void CTEVRAView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu(event->pos());
  for (QAction* action : menu->actions()) {
    const bool isUndo = action->objectName() == QLatin1String("edit-undo");
    const bool isRedo = action->objectName() == QLatin1String("edit-redo");
    if (!isUndo && !isRedo) continue;
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, this, [this, isUndo] {
      const OwnEdit own(*this);
      VetForeignText();
      if (isUndo) {
        undo();
      } else {
        redo();
      }
    });
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void CTEVRAView::UpdateTabStops() {
  setTabStopDistance(8 * QFontMetricsF(font()).averageCharWidth());
}

void CTEVRAView::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) UpdateTabStops();
}

void CTEVRAView::SetWholeText(std::string_view bytes) {
  const OwnEdit own(*this);
  m_foreign.clear();
  setPlainText(mbcs::BytesToPane(bytes.substr(0, kTextLimit)));
}

std::size_t CTEVRAView::RoomForInsert() const {
  const std::size_t selected = BytesOf(textCursor().selectedText());
  const std::size_t kept = TextLength() - selected;
  return kept >= kTextLimit ? 0 : kTextLimit - kept;
}

void CTEVRAView::InsertTyped(const QString& text) { InsertFitting(mbcs::ReplaceUnencodable(text)); }

void CTEVRAView::InsertFitting(const QString& paneText) {
  const QString fit = FitToRoom(paneText, RoomForInsert());
  if (fit.isEmpty()) return;
  VetForeignText();
  const OwnEdit own(*this);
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
  // Such keys bring no text of their own: what they put back comes from the pane's
  // history, and a paste goes through insertFromMimeData.
  QKeyEvent bare(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                 event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                 event->isAutoRepeat(), event->count(), event->device());
  VetForeignText();
  const OwnEdit own(*this);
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
  VetForeignText();
  const OwnEdit own(*this);
  QPlainTextEdit::inputMethodEvent(&fitted);
}

// Qt's own selection data lists a fixed set of formats and would hide another one, so
// the text goes into a plain record of its own beside the pane's format. The pane is
// plain text: the rich formats Qt adds carry nothing more.
QMimeData* CTEVRAView::createMimeDataFromSelection() const {
  const std::string bytes = mbcs::PaneToBytes(textCursor().selectedText());
  auto* data = new QMimeData;
  data->setText(mbcs::BytesToPane(bytes));  // line breaks as '\n', as Qt gives them
  AddPaneBytes(*data, bytes);
  return data;
}

void CTEVRAView::insertFromMimeData(const QMimeData* source) {
  if (!source || isReadOnly()) return;
  if (const std::optional<QString> own = PaneTextOf(*source)) {
    InsertFitting(*own);
  } else if (source->hasText()) {
    InsertTyped(source->text());
  }
}

}  // namespace tevra
