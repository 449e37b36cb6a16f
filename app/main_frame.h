#pragma once
// The main window: menu bar, accelerators, toolbar and status bar built from the
// command table, around the one view. Which handler a command reaches is the
// application's business; the frame only offers the actions.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "transfer/progress_sink.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;

namespace tevra {

class CRecentFileList;

// The status bar also shows the transfers: their progress, then their summary, which
// stays where the idle text would be until the next transfer begins or another
// document replaces the text; and a stop button while one runs.
class CMainFrame : public QMainWindow, public ProgressSink {
  Q_OBJECT
 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Places the view and builds menus, toolbar and status bar. False when a bar
  // cannot be built.
  bool OnCreate(QWidget* view);

  QAction* GetAction(int id) const;
  QToolBar* ToolBar() const { return m_wndToolBar; }
  QLabel* Indicator(int id) const;
  QString MessageText() const;  // what the message pane shows
  QPushButton* StopButton() const { return m_stopButton; }
  // Where the pointer is on the plan, in a pane of its own; empty: the pane goes.
  void ShowPointerPosition(const QString& text);
  QLabel* PointerPane() const { return m_pointerPane; }

  // ProgressSink: any thread.
  void TransferBegins(std::shared_ptr<const TransferStatus> status) override;
  void TransferEnds(const TransferStatus* status, const std::string& summary) override;
  // The last transfer's summary gives way to the idle text.
  void ClearTransferMessage();

  void SetDocumentTitle(const QString& title);
  // Shows the list's entries in place of the "最近文件" item.
  void UpdateRecentFileMenu(const CRecentFileList& list);
  // Puts the toolbar back where it starts: docked at the top.
  void DockToolBarAtTop();
  void UpdateIndicators();
  // While a download writes into the pane, the commands that would replace its text
  // (see CommandsBarredDuringDownload) are disabled, the recent files included.
  void SetDownloadRunning(bool running);

  // Asked before the window closes; false keeps it open.
  std::function<bool()> m_canClose;

 signals:
  void recentFileChosen(int index);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  bool CreateToolBar();
  bool CreateStatusBar();
  void ShowIdleSoon();
  void ShowIdle();
  void SetMessage(const QString& text);
  void SetTransferMessage(const QString& text);
  void ShowRunningTransfers();

  QToolBar* m_wndToolBar = nullptr;
  std::map<int, QAction*> m_actions;
  std::map<int, QLabel*> m_indicators;
  QMenu* m_fileMenu = nullptr;
  std::vector<QAction*> m_recentActions;
  QTimer* m_indicatorTimer = nullptr;
  QPushButton* m_stopButton = nullptr;
  QLabel* m_pointerPane = nullptr;
  QAction* m_stopAction = nullptr;  // Esc
  // The running transfers, latest last; the status bar shows the latest one's progress.
  std::vector<std::shared_ptr<const TransferStatus>> m_transfers;
  QTimer* m_progressTimer = nullptr;
  QString m_transferMessage;  // shown in place of the idle text when not empty
  bool m_bIdleShown = false;  // the message pane shows the idle text, not a prompt
  bool m_bDownloadRunning = false;
};

}  // namespace tevra
