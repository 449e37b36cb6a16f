#pragma once
// The document: no data of its own (its file is the pane's bytes), a path, a title and
// the modified flag.
#include <QObject>
#include <QPointer>
#include <QString>

namespace tevra {

class CTEVRAView;

class CTEVRADoc : public QObject {
  Q_OBJECT

 public:
  explicit CTEVRADoc(CTEVRAView* view, QObject* parent = nullptr);
  ~CTEVRADoc() override;

  // Empties the pane; title "无标题", no path, flag clear.
  bool OnNewDocument();
  // Shows its own messages. A file that cannot be read, or anything but a regular file:
  // an error, nothing changed, false. Too big: the message, then a new empty document,
  // false. Success: the file's bytes (zero bytes too) in the pane, flag clear, true.
  bool OnOpenDocument(const QString& path);
  // Writes the pane's bytes (see ReplaceFileAtomically). A read-only file or anything
  // but a regular file is refused. Failure: a message, the old file whole, the flag as
  // it was, false.
  bool OnSaveDocument(const QString& path);

  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true);
  QString GetTitle() const { return m_strTitle; }
  QString GetPathName() const { return m_strPathName; }

 signals:
  void titleChanged(const QString& title);
  // New or Open put another text in the pane (also a load that failed halfway).
  void documentReplaced();

 private:
  void SetPathName(const QString& path);

  QPointer<CTEVRAView> m_pView;
  QString m_strPathName;
  QString m_strTitle;
  bool m_bModified = false;
};

}  // namespace tevra
