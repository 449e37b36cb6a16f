// The framework's file commands of the application: New, Open, Save, Save As, the
// recent files and the question about unsaved text.
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>

#include "app/main_frame.h"
#include "app/resource_ids.h"
#include "app/string_table.h"
#include "app/tevra_app.h"
#include "platform/mbcs/file_name.h"
#include "platform/ui/message_box.h"
#include "platform/files/whole_file.h"
#include "view/tevra_doc.h"

namespace tevra {

bool CTEVRAApp::SaveModified() {
  if (!m_pDocument->IsModified()) return true;
  const QString prompt = FormatString1(AFX_IDP_ASK_TO_SAVE, m_pDocument->GetTitle());
  switch (AfxMessageBox(prompt.toStdString(), MB_YESNOCANCEL)) {
    case IDYES:
      return DoSave(m_pDocument->GetPathName());
    case IDNO:
      return true;
    default:
      return false;
  }
}

bool CTEVRAApp::DoSave(const QString& path) {
  QString target = path;
  // Save of a file that the user made read-only asks for another name, as desktop
  // editors do, and leaves the file as it is.
  const bool saveAs = target.isEmpty() ||
                      files::IsReadOnlyFile(FileNameBytes(target).toStdString());
  if (saveAs) {
    target = m_pDocument->GetPathName().isEmpty() ? m_pDocument->GetTitle()
                                                  : m_pDocument->GetPathName();
    if (!PromptFileName(target, false)) return false;
  }
  if (!m_pDocument->OnSaveDocument(target)) return false;
  if (saveAs) {
    m_recentFiles.Add(target);
    m_pMainFrame->UpdateRecentFileMenu(m_recentFiles);
  }
  return true;
}

bool CTEVRAApp::OpenDocumentFile(const QString& path) {
  if (!SaveModified()) return false;
  if (!m_pDocument->OnOpenDocument(path)) return false;
  m_recentFiles.Add(path);
  m_pMainFrame->UpdateRecentFileMenu(m_recentFiles);
  return true;
}

void CTEVRAApp::OnOpenRecentFile(int index) {
  const QString path = m_recentFiles.Paths().value(index);
  if (path.isEmpty() || !SaveModified()) return;
  if (m_pDocument->OnOpenDocument(path)) {
    m_recentFiles.Add(path);
  } else {
    // The document has told the user why; a file that cannot be opened leaves the list.
    m_recentFiles.Remove(index);
  }
  m_pMainFrame->UpdateRecentFileMenu(m_recentFiles);
}

void CTEVRAApp::OnFileNew() {
  if (!SaveModified()) return;
  m_pDocument->OnNewDocument();
}

void CTEVRAApp::OnFileOpen() {
  QString path;
  if (!PromptFileName(path, true)) return;
  OpenDocumentFile(path);
}

void CTEVRAApp::OnFileSave() { DoSave(m_pDocument->GetPathName()); }

void CTEVRAApp::OnFileSaveAs() { DoSave({}); }

bool CTEVRAApp::PromptFileName(QString& path, bool open) {
  QFileDialog dialog(m_pMainFrame.get(), LoadString(open ? AFX_IDS_OPENFILE : AFX_IDS_SAVEFILE));
  // Qt's own dialog, so that it speaks the program's language on every desktop.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(LoadString(AFX_IDS_ALLFILTER));
  // "*.*" means every file where the filter comes from; here it would hide every name
  // without a dot, so the one filter keeps its text and lists all files.
  if (auto* model = dialog.findChild<QFileSystemModel*>())
    model->setNameFilters({QStringLiteral("*")});
  if (open) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(path);  // no extension is added to what the user types
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = dialog.selectedFiles().constFirst();
  return true;
}

}  // namespace tevra
