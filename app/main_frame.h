#pragma once
// The main window: menu bar, accelerators, toolbar and status bar built from the
// command table, around the one view. Which handler a command reaches is the
// application's business; the frame only offers the actions.
#include <functional>
#include <map>
#include <vector>

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

namespace tevra {

class CRecentFileList;

class CMainFrame : public QMainWindow {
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

  void SetDocumentTitle(const QString& title);
  // Shows the list's entries in place of the "最近文件" item.
  void UpdateRecentFileMenu(const CRecentFileList& list);
  // Puts the toolbar back where it starts: docked at the top.
  void DockToolBarAtTop();
  void UpdateIndicators();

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
  void SetMessage(const QString& text);

  QToolBar* m_wndToolBar = nullptr;
  std::map<int, QAction*> m_actions;
  std::map<int, QLabel*> m_indicators;
  QMenu* m_fileMenu = nullptr;
  std::vector<QAction*> m_recentActions;
  QTimer* m_indicatorTimer = nullptr;
};

}  // namespace tevra
