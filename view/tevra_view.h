#pragma once
// The edit view: one plain-text pane that shows the document's code page 936 bytes,
// holds the communication settings and the upload snapshot, and carries out the text
// pane operations for the commands and the transfer workers.
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "settings/comm_settings.h"
#include "transfer/progress_sink.h"
#include "transfer/text_pane.h"
#include "view/block_bytes.h"

class QPrinter;

namespace tevra {

class CTEVRADoc;

// The most bytes the pane holds: the limit the transfers fill it to.
constexpr std::size_t kTextLimit = kPaneTextLimit;

class CTEVRAView : public QPlainTextEdit, public TextPane, public CommSettings {
  Q_OBJECT

 public:
  explicit CTEVRAView(QWidget* parent = nullptr);  // loads the settings; g_pView = this
  ~CTEVRAView() override;

  // Text pane operations: callable from any thread; from a worker each runs on the
  // user-interface thread while the worker waits. Offsets and texts are bytes.
  void ClearText() override;  // does nothing while the pane is read-only
  void SelectAll() override;
  void SetCaret(std::size_t offset) override;
  void ScrollToCaret() override;
  // Cannot be undone; works on a read-only pane. At the text limit only the
  // characters that fit go in.
  void InsertAtCaret(std::string_view text) override;
  void SetReadOnly(bool readOnly) override;
  bool IsTextModified() override;
  std::string GetWholeText() override;
  void RunTogether(const std::function<void()>& steps) override;

  // The settings as one consistent copy, and their replacement; any thread.
  CommSettings CopyCommSettings() const;
  void StoreCommSettings(const CommSettings& settings);

  std::string m_strSendText;  // the last upload's snapshot

  // The communication commands; user-interface thread. Upload and download ask about
  // unsaved text, start their worker and return at once.
  void OnCommUpload();
  void OnCommDownload();
  void OnCommSettings();

  // User-interface thread only.
  void SetWholeText(std::string_view bytes);  // replaces the text (loading a file)
  // Takes back the last change, as the pane's own change (see OnContentsChange).
  void Undo();
  std::size_t TextLength() const { return m_blockBytes.Total(); }
  // Selects the bytes [from, to), the caret at to, and brings them into sight.
  void SelectBytes(std::size_t from, std::size_t to);
  // The byte offset of the caret (the start of a double-byte character or line break
  // it sits before).
  std::size_t CaretOffset() const;
  // From the top of the first page, with the pane's tab stops and font, long lines
  // wrapped at the page width (at a space where there is one), no header or footer;
  // only the pages of the printer's page range when it has one. A PDF file is made in
  // memory and then replaces the file whole, written and flushed to disk, so a full disk
  // leaves no cut file. NothingInRange (and no job at all) when the range begins after
  // the last page; Failed when the printer could not start or failed, or the file could
  // not be written.
  // ReadOnlyFile: PDF output to a file the user made read-only, which stays as it is.
  enum class PrintResult { Printed, NothingInRange, Failed, ReadOnlyFile };
  PrintResult PrintText(QPrinter* printer);
  void SetDocument(CTEVRADoc* doc);  // whose modified flag the text changes set
  // A download writes into the pane: it holds the pane read-only from its start to
  // its end, and nothing may put another text in its place meanwhile.
  bool DownloadHoldsPane() const { return isReadOnly(); }
  // Where the transfers started here show their progress (none: nowhere).
  void SetProgressSink(ProgressSink* sink) { m_pProgress = sink; }

 signals:
  // A download took the pane (true) or let it go (false).
  void downloadHoldChanged(bool held);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  // Cut, copy and drag put the pane's own format beside the text; a paste or drop that
  // carries it keeps the pane's stand-ins (see pane_clipboard.h).
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Runs a text pane operation on the user-interface thread, waiting for it.
  void RunPaneOperation(const std::function<void()>& operation);
  void HoldPainting();
  void OnContentsChange(int from, int removed, int added);
  // Look-alikes of the stand-ins in text that came in by another way than the pane's
  // own become "?", as typed ones do.
  void VetForeignText();
  // While one lives, changes of the text are the pane's own: text it put in (whose
  // stand-ins stand for bytes) or took back from its history.
  class OwnEdit {
   public:
    explicit OwnEdit(CTEVRAView& view) : view_(view) { ++view_.m_ownEdits; }
    ~OwnEdit() { --view_.m_ownEdits; }
    OwnEdit(const OwnEdit&) = delete;
    OwnEdit& operator=(const OwnEdit&) = delete;

   private:
    CTEVRAView& view_;
  };
  void UpdateTabStops();
  void UpdateWrapMode();
  // Bytes free for text that replaces the current selection.
  std::size_t RoomForInsert() const;
  // Typed or pasted text, made fit, inserted through the undo history.
  void InsertTyped(const QString& text);
  // Pane text (stand-ins and all), cut to the room, inserted through the undo history.
  void InsertFitting(const QString& paneText);
  int PositionOfOffset(std::size_t offset) const;
  std::size_t OffsetOfPosition(int position) const;

  mutable std::mutex m_settingsMutex;
  BlockBytes m_blockBytes;
  QPointer<CTEVRADoc> m_pDoc;
  bool m_bModified = false;  // without a document; user-interface thread only
  ProgressSink* m_pProgress = nullptr;
  QTimer m_paintHold;                  // while active, painting waits; user-interface thread only
  int m_ownEdits = 0;                  // OwnEdit objects alive; user-interface thread only
  std::vector<QTextCursor> m_foreign;  // text from elsewhere, not vetted yet
};

extern CTEVRAView* g_pView;

}  // namespace tevra
