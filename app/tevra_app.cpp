#include "app/tevra_app.h"

#include <chrono>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMimeData>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "app/about_dlg.h"
#include "app/command_table.h"
#include "app/console_commands.h"
#include "app/deferred_icon_style.h"
#include "app/interface_font.h"
#include "app/main_frame.h"
#include "app/pointer_position.h"
#include "app/profile.h"
#include "app/resource_ids.h"
#include "app/string_table.h"
#include "app/toolbar_images.h"
#include "app/translations.h"
#include "platform/ui/message_box.h"
#include "platform/ui/qt_message_box.h"
#include "platform/ui/ui_thread.h"
#include "transfer/transfer.h"
#include "transfer/worker_lifetime.h"
#include "view/points/points_panel.h"
#include "view/tevra_doc.h"
#include "view/tevra_view.h"

namespace tevra {

namespace {
// How long exit waits for a cancelled transfer to let go of its port.
constexpr std::chrono::milliseconds kTransferCancelWait{2000};
constexpr const char* kSettingsSection = "Settings";
constexpr const char* kStopDownloadToClose = "正在下载。要停止下载并关闭窗口吗？";
}  // namespace

CTEVRAApp::CTEVRAApp() = default;

CTEVRAApp::~CTEVRAApp() {
  // The view lives in the frame; the document reads the view, so it goes first.
  delete m_pDocument;
  m_pDocument = nullptr;
  m_pMainFrame.reset();
}

bool CTEVRAApp::InitInstance(const QStringList& args) {
  InstallChineseTranslations();
  UseChineseInterfaceFont();
  InstallDeferredIconStyle();
  InitShellResources();
  QApplication::setApplicationName(LoadString(AFX_IDS_APP_TITLE));
  QApplication::setWindowIcon(WindowIcon());

  const CCommandLineInfo info = ParseCommandLine(args);
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::AppUnregister:
      // No window exists to own the box; it still carries the program's caption.
      InstallQtMessageBoxPresenter(nullptr, LoadString(AFX_IDS_APP_TITLE));
      UnregisterProfile();
      AfxMessageBox(LoadString(AFX_IDP_UNREG_DONE).toStdString(), MB_OK | MB_ICONASTERISK);
      m_nExitCode = 0;
      return false;
    case CCommandLineInfo::BadOption:
      // main answers these before the application is made; here for any other caller.
      RunConsoleCommand(info, &m_nExitCode);
      return false;
    default:
      break;
  }

  LoadStdProfileSettings();
  if (!CreateMainWindow()) {
    InstallQtMessageBoxPresenter(nullptr, LoadString(AFX_IDS_APP_TITLE));
    AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_CREATE_DOC).toStdString());
    m_nExitCode = 1;
    return false;
  }
  if (!ProcessShellCommand(info)) return false;

  m_pMainFrame->show();
  m_pMainFrame->repaint();
  return true;
}

int CTEVRAApp::Run() { return QApplication::exec(); }

bool CTEVRAApp::CreateMainWindow() {
  m_pView = new CTEVRAView;
  m_pDocument = new CTEVRADoc(m_pView);
  m_pView->SetDocument(m_pDocument);
  m_pMainFrame = std::make_unique<CMainFrame>();
  if (!m_pMainFrame->OnCreate(m_pView)) return false;
  InstallQtMessageBoxPresenter(m_pMainFrame.get(), LoadString(AFX_IDS_APP_TITLE));

  // The system's usual size for a new main window: most of the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    m_pMainFrame->resize(screen->availableSize() * 3 / 4);

  ConnectCommands();
  ConnectEditState();
  CreatePointsPanel();
  connect(m_pDocument, &CTEVRADoc::titleChanged, m_pMainFrame.get(), &CMainFrame::SetDocumentTitle);
  connect(m_pDocument, &CTEVRADoc::documentReplaced, m_pMainFrame.get(),
          &CMainFrame::ClearTransferMessage);
  m_pView->SetProgressSink(m_pMainFrame.get());
  connect(m_pView, &CTEVRAView::downloadHoldChanged, m_pMainFrame.get(),
          &CMainFrame::SetDownloadRunning);
  m_pMainFrame->SetDocumentTitle(m_pDocument->GetTitle());
  connect(m_pMainFrame.get(), &CMainFrame::recentFileChosen, this, &CTEVRAApp::OnOpenRecentFile);
  m_pMainFrame->m_canClose = [this] { return OnClose(); };
  m_pMainFrame->UpdateRecentFileMenu(m_recentFiles);
  return true;
}

void CTEVRAApp::ConnectCommands() {
  for (const Command& command : Commands()) {
    QAction* action = m_pMainFrame->GetAction(command.id);
    if (const ViewCommandHandler handler = command.viewHandler) {
      connect(action, &QAction::triggered, m_pView,
              [view = m_pView, handler] { (view->*handler)(); });
    } else if (const CommandHandler handler = command.handler) {
      connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
  }
}

void CTEVRAApp::ConnectEditState() {
  // The editing commands are enabled exactly when the pane can carry them out.
  QAction* undo = m_pMainFrame->GetAction(ID_EDIT_UNDO);
  QAction* cut = m_pMainFrame->GetAction(ID_EDIT_CUT);
  QAction* copy = m_pMainFrame->GetAction(ID_EDIT_COPY);
  QAction* paste = m_pMainFrame->GetAction(ID_EDIT_PASTE);
  undo->setEnabled(m_pView->document()->isUndoAvailable());
  const bool selection = m_pView->textCursor().hasSelection();
  cut->setEnabled(selection);
  copy->setEnabled(selection);
  connect(m_pView, &QPlainTextEdit::undoAvailable, undo, &QAction::setEnabled);
  connect(m_pView, &QPlainTextEdit::copyAvailable, cut, &QAction::setEnabled);
  connect(m_pView, &QPlainTextEdit::copyAvailable, copy, &QAction::setEnabled);
  auto updatePaste = [paste] {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    paste->setEnabled(data && data->hasText());
  };
  updatePaste();
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, paste, updatePaste);
}

// Beside the editor, hidden until asked for.
void CTEVRAApp::CreatePointsPanel() {
  m_pPointsPanel = new CPointsPanel(m_pView, m_pMainFrame.get());
  m_pMainFrame->addDockWidget(Qt::RightDockWidgetArea, m_pPointsPanel);
  m_pPointsPanel->hide();
  connect(m_pPointsPanel, &CPointsPanel::fileRefused, m_pMainFrame.get(),
          [](const QString& why) { AfxMessageBox(why.toStdString(), MB_OK | MB_ICONEXCLAMATION); });
  CMainFrame* frame = m_pMainFrame.get();
  connect(m_pPointsPanel, &CPointsPanel::pointerMoved, frame,
          [frame, panel = m_pPointsPanel](double e, double n) {
            frame->ShowPointerPosition(PointerPositionText(e, n, panel->LonLat(e, n)));
          });
  connect(m_pPointsPanel, &CPointsPanel::pointerLeft, frame,
          [frame] { frame->ShowPointerPosition({}); });
  // Another document is another site's data: parameters fitted for one never reach it.
  connect(m_pDocument, &CTEVRADoc::documentReplaced, m_pPointsPanel,
          [panel = m_pPointsPanel] { panel->SetSite(std::nullopt, {}); });
  QAction* toggle = m_pMainFrame->GetAction(ID_DATA_POINTS);
  connect(m_pPointsPanel, &QDockWidget::visibilityChanged, toggle, [this, toggle](bool) {
    // Hiding the whole window also hides the panel; only the panel's own state counts.
    toggle->setChecked(!m_pPointsPanel->isHidden());
  });
}

bool CTEVRAApp::ProcessShellCommand(const CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileOpen:
      if (!OpenDocumentFile(info.m_strFileName)) {
        m_nExitCode = 1;
        return false;
      }
      return true;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
      // Printed from a hidden window; the program ends when the pages are out.
      const bool opened = OpenDocumentFile(info.m_strFileName);
      const bool printed = opened &&
                           OnFilePrintDirect(info.m_nShellCommand == CCommandLineInfo::FilePrintTo
                                                 ? info.m_strPrinterName
                                                 : QString());
      if (opened) ExitInstance();
      m_bClosed = true;
      m_nExitCode = printed ? 0 : 1;
      return false;
    }
    default:
      m_pDocument->OnNewDocument();
      return true;
  }
}

void CTEVRAApp::LoadStdProfileSettings() {
  m_recentFiles.ReadList();
  m_nNumPreviewPages = GetProfileInt(kSettingsSection, QStringLiteral("PreviewPages"), 0);
}

void CTEVRAApp::SaveStdProfileSettings() {
  m_recentFiles.WriteList();
  if (m_nNumPreviewPages != 0)
    WriteProfileInt(kSettingsSection, QStringLiteral("PreviewPages"), m_nNumPreviewPages);
}

bool CTEVRAApp::StopDownloadToClose() {
  if (!m_pView->DownloadHoldsPane()) return true;
  if (AfxMessageBox(kStopDownloadToClose, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  StopRunningTransfers();
  // The stopped download puts its last lines in the pane and lets go of it, so that the
  // question about saving sees the whole text.
  QEventLoop released;
  QTimer::singleShot(kTransferCancelWait, &released, &QEventLoop::quit);
  connect(m_pView, &CTEVRAView::downloadHoldChanged, &released, [&released](bool held) {
    if (!held) released.quit();
  });
  if (m_pView->DownloadHoldsPane()) released.exec();
  return true;
}

bool CTEVRAApp::OnClose() {
  if (m_bClosed) return true;
  if (!StopDownloadToClose()) return false;
  if (!SaveModified()) return false;
  m_bClosed = true;
  // A transfer may still run: from here on it shows no box and reaches no widget, and
  // its blocked port calls fail so that it ends with the program.
  SuppressMessageBoxes();
  AbandonUiCalls();
  CancelRunningTransfers(kTransferCancelWait);
  ExitInstance();
  return true;
}

void CTEVRAApp::ExitInstance() { SaveStdProfileSettings(); }

void CTEVRAApp::OnAppExit() { m_pMainFrame->close(); }

void CTEVRAApp::OnAppAbout() {
  CAboutDlg dialog(m_pMainFrame.get());
  dialog.exec();
}

void CTEVRAApp::OnEditUndo() { m_pView->Undo(); }
void CTEVRAApp::OnEditCut() { m_pView->cut(); }
void CTEVRAApp::OnEditCopy() { m_pView->copy(); }
void CTEVRAApp::OnEditPaste() { m_pView->paste(); }

void CTEVRAApp::OnViewToolbar() {
  QToolBar* bar = m_pMainFrame->ToolBar();
  bar->setVisible(bar->isHidden());
  m_pMainFrame->GetAction(ID_VIEW_TOOLBAR)->setChecked(!bar->isHidden());
}

void CTEVRAApp::OnViewStatusBar() {
  QStatusBar* bar = m_pMainFrame->statusBar();
  bar->setVisible(bar->isHidden());
  m_pMainFrame->GetAction(ID_VIEW_STATUS_BAR)->setChecked(!bar->isHidden());
}

void CTEVRAApp::OnDataPoints() {
  const bool show = m_pPointsPanel->isHidden();
  m_pPointsPanel->setVisible(show);
  // The first time it opens, the panel takes two fifths of the window.
  if (show && !m_bPointsPanelSized) {
    m_bPointsPanelSized = true;
    m_pMainFrame->resizeDocks({m_pPointsPanel}, {m_pMainFrame->width() * 2 / 5}, Qt::Horizontal);
  }
  m_pMainFrame->GetAction(ID_DATA_POINTS)->setChecked(!m_pPointsPanel->isHidden());
}

}  // namespace tevra
