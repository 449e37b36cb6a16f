#include "app/main_frame.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include "app/command_table.h"
#include "app/lock_state.h"
#include "app/recent_file_list.h"
#include "app/resource_ids.h"
#include "app/string_table.h"
#include "app/toolbar_images.h"
#include "platform/ui/ui_thread.h"
#include "transfer/worker_lifetime.h"

namespace tevra {

namespace {
// How often the lock indicators look at the keyboard: a lock key may be pressed while
// another program has the focus.
constexpr int kIndicatorPollMs = 250;
// A running transfer's counts are read at most five times a second.
constexpr int kProgressRefreshMs = 200;
}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  InitShellResources();
  setWindowIcon(WindowIcon());
  CreateActions();
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::OnCreate(QWidget* view) {
  setCentralWidget(view);
  CreateMenus();
  if (!CreateToolBar()) return false;
  if (!CreateStatusBar()) return false;
  return true;
}

void CMainFrame::CreateActions() {
  for (const Command& command : Commands()) {
    auto* action = new QAction(QString::fromUtf8(command.text), this);
    action->setStatusTip(CommandPrompt(command.id));
    action->setToolTip(CommandTooltip(command.id));
    action->setCheckable(command.checkable);
    action->setEnabled(command.IsHandled());
    action->setData(command.id);
    // Shortcuts belong to the whole window, also while the toolbar is floating.
    action->setShortcutContext(Qt::WindowShortcut);
    m_actions[command.id] = action;
  }
  std::map<int, QList<QKeySequence>> keys;
  for (const Accelerator& accelerator : Accelerators())
    keys[accelerator.id].append(QKeySequence(accelerator.keys));
  for (auto& [id, sequences] : keys) {
    QAction* action = m_actions.at(id);
    action->setShortcuts(sequences);
    addAction(action);  // reachable by key even when not in a menu (F6, Shift+F6)
  }
}

void CMainFrame::CreateMenus() {
  for (const MenuDef& def : MainMenu()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(def.title));
    if (!m_fileMenu) m_fileMenu = menu;
    for (int id : def.items) {
      if (id == ID_SEPARATOR) menu->addSeparator();
      else menu->addAction(m_actions.at(id));
    }
    // A menu title, or a separator, under the pointer clears the message pane.
    connect(menu, &QMenu::aboutToShow, this, [this] { SetMessage({}); });
    connect(menu, &QMenu::hovered, this, [this](QAction* action) {
      if (action->isSeparator()) SetMessage({});
    });
    connect(menu, &QMenu::aboutToHide, this, [this] { ShowIdleSoon(); });
  }
}

bool CMainFrame::CreateToolBar() {
  m_wndToolBar = new QToolBar(this);
  m_wndToolBar->setObjectName(QStringLiteral("ToolBar"));
  m_wndToolBar->setWindowTitle(CommandTooltip(ID_VIEW_TOOLBAR));
  m_wndToolBar->setMovable(true);
  m_wndToolBar->setFloatable(true);
  m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
  m_wndToolBar->setIconSize(QSize(16, 16));
  for (int id : ToolbarButtons()) {
    if (id == ID_SEPARATOR) {
      m_wndToolBar->addSeparator();
      continue;
    }
    QAction* action = m_actions.at(id);
    const QIcon icon = ToolbarImage(id);
    if (icon.isNull()) return false;
    action->setIcon(icon);
    // The menus show text only, as they always have.
    action->setIconVisibleInMenu(false);
    m_wndToolBar->addAction(action);
  }
  DockToolBarAtTop();

  QAction* toggle = m_actions.at(ID_VIEW_TOOLBAR);
  toggle->setChecked(true);
  connect(m_wndToolBar, &QToolBar::visibilityChanged, toggle, [this, toggle](bool) {
    // Hiding the whole window also hides the bar; only the bar's own state counts.
    toggle->setChecked(!m_wndToolBar->isHidden());
  });
  return true;
}

bool CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(true);
  // Left of the indicators, apart from the message pane, so that neither covers the
  // other; only there while the pointer is over the plan.
  m_pointerPane = new QLabel(bar);
  m_pointerPane->setAccessibleName(QStringLiteral("指针坐标"));
  m_pointerPane->setFrameShape(QFrame::Panel);
  m_pointerPane->setFrameShadow(QFrame::Sunken);
  // Its text comes and goes with the pointer: it must never make the window wider (the
  // plan would move under the pointer), so a narrow window clips it instead.
  m_pointerPane->setMinimumWidth(1);
  m_pointerPane->hide();
  bar->addPermanentWidget(m_pointerPane);
  for (int id : Indicators()) {
    auto* label = new QLabel(bar);
    const QString text = LoadString(id);
    if (text.isEmpty()) return false;
    label->setObjectName(text);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // As wide as its text whether or not it shows the text.
    label->setFixedWidth(label->fontMetrics().horizontalAdvance(text) + 12);
    bar->addPermanentWidget(label);
    m_indicators[id] = label;
  }
  // Rightmost, and only there while a transfer runs; Esc does the same.
  m_stopButton = new QPushButton(LoadString(IDS_STOP), bar);
  m_stopButton->setFocusPolicy(Qt::NoFocus);
  m_stopButton->hide();
  bar->addPermanentWidget(m_stopButton);
  m_stopAction = new QAction(LoadString(IDS_STOP), this);
  m_stopAction->setShortcut(QKeySequence(Qt::Key_Escape));
  m_stopAction->setShortcutContext(Qt::WindowShortcut);
  m_stopAction->setEnabled(false);
  addAction(m_stopAction);
  connect(m_stopButton, &QPushButton::clicked, this, [] { StopRunningTransfers(); });
  connect(m_stopAction, &QAction::triggered, this, [] { StopRunningTransfers(); });

  m_progressTimer = new QTimer(this);
  m_progressTimer->setInterval(kProgressRefreshMs);
  connect(m_progressTimer, &QTimer::timeout, this, [this] { ShowRunningTransfers(); });

  m_actions.at(ID_VIEW_STATUS_BAR)->setChecked(true);
  ShowIdle();

  m_indicatorTimer = new QTimer(this);
  connect(m_indicatorTimer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
  m_indicatorTimer->start(kIndicatorPollMs);
  UpdateIndicators();
  return true;
}

void CMainFrame::DockToolBarAtTop() {
  if (!m_wndToolBar) return;
  removeToolBar(m_wndToolBar);
  addToolBar(Qt::TopToolBarArea, m_wndToolBar);
  m_wndToolBar->show();
}

QAction* CMainFrame::GetAction(int id) const {
  const auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

QLabel* CMainFrame::Indicator(int id) const {
  const auto it = m_indicators.find(id);
  return it == m_indicators.end() ? nullptr : it->second;
}

QString CMainFrame::MessageText() const { return statusBar()->currentMessage(); }

void CMainFrame::ShowPointerPosition(const QString& text) {
  m_pointerPane->setText(text);
  m_pointerPane->setVisible(!text.isEmpty());
}

void CMainFrame::SetDocumentTitle(const QString& title) {
  setWindowTitle(title + QStringLiteral(" - ") +
                 LoadString(IDR_MAINFRAME).section(QLatin1Char('\n'), 0, 0));
}

void CMainFrame::UpdateRecentFileMenu(const CRecentFileList& list) {
  for (QAction* action : m_recentActions) {
    m_fileMenu->removeAction(action);
    delete action;
  }
  m_recentActions.clear();
  QAction* placeholder = m_actions.at(ID_FILE_MRU_FILE1);
  const int count = static_cast<int>(list.Paths().size());
  placeholder->setVisible(count == 0);
  for (int i = 0; i < count; ++i) {
    auto* action = new QAction(list.MenuText(i), this);
    action->setStatusTip(CommandPrompt(ID_FILE_MRU_FILE1 + i));
    action->setData(ID_FILE_MRU_FILE1 + i);
    action->setEnabled(!m_bDownloadRunning);
    connect(action, &QAction::triggered, this, [this, i] { emit recentFileChosen(i); });
    m_fileMenu->insertAction(placeholder, action);
    m_recentActions.push_back(action);
  }
}

void CMainFrame::SetDownloadRunning(bool running) {
  m_bDownloadRunning = running;
  for (int id : CommandsBarredDuringDownload()) {
    const auto command = std::find_if(Commands().begin(), Commands().end(),
                                      [id](const Command& c) { return c.id == id; });
    const bool handled = command != Commands().end() && command->IsHandled();
    m_actions.at(id)->setEnabled(handled && !running);
  }
  for (QAction* action : m_recentActions) action->setEnabled(!running);
}

void CMainFrame::UpdateIndicators() {
  const LockState state = QueryLockState();
  const std::pair<int, bool> shown[] = {{ID_INDICATOR_CAPS, state.capsLock},
                                        {ID_INDICATOR_NUM, state.numLock},
                                        {ID_INDICATOR_SCRL, state.scrollLock}};
  for (const auto& [id, on] : shown)
    if (QLabel* label = Indicator(id)) label->setText(on ? LoadString(id) : QString());
}

void CMainFrame::SetMessage(const QString& text) {
  m_bIdleShown = false;
  statusBar()->showMessage(text);
}

void CMainFrame::ShowIdle() {
  statusBar()->showMessage(m_transferMessage.isEmpty() ? LoadString(AFX_IDS_IDLEMESSAGE)
                                                       : m_transferMessage);
  m_bIdleShown = true;
}

void CMainFrame::ShowIdleSoon() {
  // Another menu may open right after this one closes (moving along the menu bar).
  QTimer::singleShot(0, this, [this] {
    if (!QApplication::activePopupWidget()) ShowIdle();
  });
}

// A prompt that covers the idle text (an open menu, a button under the pointer) is
// not overwritten; the transfer's text comes back with the idle text.
void CMainFrame::SetTransferMessage(const QString& text) {
  m_transferMessage = text;
  if (m_bIdleShown) ShowIdle();
}

void CMainFrame::ShowRunningTransfers() {
  const bool running = !m_transfers.empty();
  m_stopButton->setVisible(running);
  m_stopAction->setEnabled(running);
  if (running) {
    SetTransferMessage(QString::fromStdString(m_transfers.back()->ProgressText()));
    m_progressTimer->start();
  } else {
    m_progressTimer->stop();
  }
}

void CMainFrame::TransferBegins(std::shared_ptr<const TransferStatus> status) {
  RunOnUiThread([&] {
    m_transfers.push_back(std::move(status));
    ShowRunningTransfers();
  });
}

void CMainFrame::TransferEnds(const TransferStatus* status, const std::string& summary) {
  RunOnUiThread([&] {
    std::erase_if(m_transfers, [status](const auto& t) { return t.get() == status; });
    ShowRunningTransfers();
    SetTransferMessage(QString::fromStdString(summary));
  });
}

void CMainFrame::ClearTransferMessage() {
  m_transferMessage.clear();
  if (m_bIdleShown) ShowIdle();
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    // A command without a prompt leaves the pane blank while a menu is open; leaving a
    // button brings back the idle text.
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    if (!tip.isEmpty()) SetMessage(tip);
    else if (QApplication::activePopupWidget()) SetMessage({});
    else ShowIdle();
    return true;
  }
  return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (m_canClose && !m_canClose()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace tevra
