#include "view/tevra_doc.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include "platform/mbcs/file_name.h"
#include "platform/ui/message_box.h"
#include "platform/files/whole_file.h"
#include "view/tevra_view.h"

namespace tevra {
namespace {

const QString kUntitled = QStringLiteral("无标题");

std::string FileErrorText(int error, const QString& path) {
  const QString shown = QDir::toNativeSeparators(ShownFileName(path));
  if (error == ENOENT || error == ENOTDIR)
    return QStringLiteral("没有找到 %1。").arg(shown).toStdString();
  return QStringLiteral("%1：%2")
      .arg(shown, QString::fromLocal8Bit(std::strerror(error)))
      .toStdString();
}

}  // namespace

CTEVRADoc::CTEVRADoc(CTEVRAView* view, QObject* parent)
    : QObject(parent), m_pView(view), m_strTitle(kUntitled) {
  if (view) view->SetDocument(this);
}

CTEVRADoc::~CTEVRADoc() {
  if (m_pView) m_pView->SetDocument(nullptr);
}

void CTEVRADoc::SetModifiedFlag(bool modified) {
  if (m_bModified == modified) return;
  m_bModified = modified;
}

void CTEVRADoc::SetPathName(const QString& path) {
  m_strPathName = path.isEmpty() ? QString() : AbsoluteFileName(path);
  const QString title = path.isEmpty() ? kUntitled
                                       : ShownFileName(m_strPathName.section(QLatin1Char('/'), -1));
  if (title == m_strTitle) return;
  m_strTitle = title;
  emit titleChanged(title);
}

bool CTEVRADoc::OnNewDocument() {
  if (m_pView) m_pView->SetWholeText({});
  SetPathName({});
  SetModifiedFlag(false);
  emit documentReplaced();
  return true;
}

bool CTEVRADoc::OnOpenDocument(const QString& path) {
  std::string bytes;
  if (const int error = files::ReadFileUpTo(FileNameBytes(path).toStdString(), kTextLimit, bytes)) {
    AfxMessageBox(error == files::kNotRegularFile ? std::string("打开文档失败。")
                                                  : FileErrorText(error, path),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // From here a failed load gives up the previous text, as the user asked for another.
  if (bytes.size() > kTextLimit) {
    AfxMessageBox("该文件太大，无法打开。", MB_OK | MB_ICONEXCLAMATION);
    OnNewDocument();
    return false;
  }
  // Zero bytes load like any other: the pane shows each as its stand-in and gives it
  // back as 0x00, so a download that held one can be opened and uploaded again.
  if (m_pView) m_pView->SetWholeText(bytes);
  SetPathName(path);
  SetModifiedFlag(false);
  emit documentReplaced();
  return true;
}

bool CTEVRADoc::OnSaveDocument(const QString& path) {
  const std::string bytes = m_pView ? m_pView->GetWholeText() : std::string();
  const std::string file = FileNameBytes(path).toStdString();
  // A read-only file stays as it is, whoever saves, and reads as the system's refusal.
  int error = files::SaveFile(file, bytes);
  if (error == files::kReadOnlyFile) error = EACCES;
  if (error == files::kNotRegularFile) {
    AfxMessageBox("保存文档失败。", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (error) {
    AfxMessageBox("保存文档失败。\n\n" + FileErrorText(error, path), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  SetPathName(path);
  SetModifiedFlag(false);
  return true;
}

}  // namespace tevra
