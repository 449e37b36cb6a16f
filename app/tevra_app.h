#pragma once
// The application object: start-up, the framework's profile and recent-file list, the
// command line, and the handlers that the command routing reaches for the menus,
// accelerators and toolbar.
#include <memory>
#include <vector>

#include <QObject>
#include <QStringList>

#include "app/command_line_info.h"
#include "app/plan_output.h"
#include "app/recent_file_list.h"
#include "survey/point.h"

class QPrinter;

namespace tevra {

class CMainFrame;
class CPointsPanel;
class CTEVRADoc;
class CTEVRAView;

class CTEVRAApp : public QObject {
  Q_OBJECT
 public:
  CTEVRAApp();
  ~CTEVRAApp() override;

  // Start-up with the command line (without the program name). False when the program
  // ends at once; ExitCode() then says how.
  bool InitInstance(const QStringList& args);
  int ExitCode() const { return m_nExitCode; }
  // The main window's event loop, after a successful InitInstance.
  int Run();
  // The end of the program: writes the framework's profile.
  void ExitInstance();

  CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
  CTEVRADoc* Document() const { return m_pDocument; }
  CTEVRAView* View() const { return m_pView; }
  CPointsPanel* PointsPanel() const { return m_pPointsPanel; }
  const CRecentFileList& RecentFiles() const { return m_recentFiles; }
  int PreviewPages() const { return m_nNumPreviewPages; }

  // The framework's file operations.
  bool SaveModified();
  bool OpenDocumentFile(const QString& path);
  bool DoSave(const QString& path);
  void OnOpenRecentFile(int index);

  // Command handlers, reached through the command table.
  void OnFileNew();
  void OnFileOpen();
  void OnFileSave();
  void OnFileSaveAs();
  void OnFilePrint();
  void OnFilePrintPreview();
  void OnFilePrintSetup();
  void OnAppExit();
  void OnAppAbout();
  void OnEditUndo();
  void OnEditCut();
  void OnEditCopy();
  void OnEditPaste();
  void OnViewToolbar();
  void OnViewStatusBar();
  void OnDataPoints();
  void OnDataOpenPoints();
  void OnDataEditorPoints();
  void OnDataSiteFit();
  void OnDataExport();
  void OnDataUploadText();
  void OnDataSavePlan();
  void OnDataPrintPlan();

  // Prints without the dialog: on the named printer, or on the default one when the
  // name is empty. False when nothing was printed.
  bool OnFilePrintDirect(const QString& printerName = {});

 private:
  bool CreateMainWindow();
  void ConnectCommands();
  void ConnectEditState();
  void CreatePointsPanel();
  bool ProcessShellCommand(const CCommandLineInfo& info);
  bool PromptFileName(QString& path, bool open);
  QPrinter* Printer();
  // The window is closing: ask about a running download and unsaved text, stop
  // transfers, write the profile.
  bool OnClose();
  // A download that writes into the pane ends only if the user says so; false keeps
  // the window open and the download running.
  bool StopDownloadToClose();
  // What the data commands take from the points panel: its points in input order,
  // their unit, and its plan as shown; read up to date first, the plan shown first.
  // False, the user told, when no reading of the text as it stands came in time.
  bool UpdatePointsPanel();
  bool ShowPlan();
  std::vector<survey::Point> PanelPoints() const;
  survey::LinearUnit PanelUnit() const;
  PlanPainter PanelPlan() const;
  QSize PanelPlanSize() const;
  void LoadStdProfileSettings();
  void SaveStdProfileSettings();

  std::unique_ptr<CMainFrame> m_pMainFrame;
  CTEVRADoc* m_pDocument = nullptr;
  CTEVRAView* m_pView = nullptr;
  CPointsPanel* m_pPointsPanel = nullptr;  // owned by the frame
  bool m_bPointsPanelSized = false;
  CRecentFileList m_recentFiles{4, 30};
  int m_nNumPreviewPages = 0;
  std::unique_ptr<QPrinter> m_printer;
  int m_nExitCode = 0;
  bool m_bClosed = false;
};

}  // namespace tevra
