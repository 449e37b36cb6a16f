// The main window as the user meets it: menus, keys, toolbar, status bar and title.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include "app/resource_ids.h"
#include "modal_answerer.h"
#include "shell_fixture.h"
#include "support/wait_until.h"

#include <QStatusTipEvent>

namespace tevra::test {
namespace {

// The application is a plain member started in SetUp; frame_ is read from it afterwards and is
// never deleted here.
class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(app_.InitInstance({}));
    frame_ = app_.MainFrame();
  }
  // One menu per menu-bar title, in bar order: 0 File, 2 communication, 4 data.
  QList<QMenu*> Menus() const {
    QList<QMenu*> menus;
    for (QAction* action : frame_->menuBar()->actions()) menus.append(action->menu());
    return menus;
  }
  // Only visible actions count; separators become "-", and each text keeps its tab and shortcut.
  static QStringList Items(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
      if (action->isVisible())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
  }

  TempConfig config_;
  CTEVRAApp app_;
  CMainFrame* frame_ = nullptr;
};

TEST_F(MainFrameTest, MenusHoldTheirItemsInOrder) {
  QStringList titles;
  for (QAction* action : frame_->menuBar()->actions()) titles.append(action->text());
  EXPECT_EQ(titles,
            QStringList({"文件(&F)", "编辑(&E)", "通讯(&C)", "查看(&V)", "数据(&D)", "帮助(&H)"}));
  const QList<QMenu*> menus = Menus();
  EXPECT_EQ(Items(menus[0]),
            QStringList({"新建(&N)\tCtrl+N", "打开(&O)...\tCtrl+O", "保存(&S)\tCtrl+S",
                         "另存为(&A)...", "-", "打印(&P)...\tCtrl+P", "打印预览(&V)",
                         "打印设置(&R)...", "-", "最近文件", "-", "退出(&X)"}));
  EXPECT_EQ(Items(menus[1]), QStringList({"撤消(&U)\tCtrl+Z", "-", "剪切(&T)\tCtrl+X",
                                          "复制(&C)\tCtrl+C", "粘贴(&P)\tCtrl+V"}));
  EXPECT_EQ(Items(menus[2]), QStringList({"上      传", "下      载", "-", "通讯参数"}));
  EXPECT_EQ(Items(menus[3]), QStringList({"工具栏(&T)", "状态栏(&S)"}));
  EXPECT_EQ(Items(menus[4]),
            QStringList({"坐标点(&P)", "打开坐标文件(&O)...", "读取编辑器文本(&W)", "-",
                         "坐标转换(&T)...", "导出坐标(&E)...", "生成上传数据(&U)...", "-",
                         "保存平面图(&S)...", "打印平面图(&R)..."}));
  EXPECT_EQ(Items(menus[5]), QStringList({"关于 TEVRA(&A)..."}));
  // With no recent file the placeholder stays, greyed.
  EXPECT_FALSE(frame_->GetAction(ID_FILE_MRU_FILE1)->isEnabled());
  // The communication commands are enabled at all times.
  for (int id : {ID_COMM_UPLOAD, ID_COMM_DOWNLOAD, ID_COMM_SETTINGS})
    EXPECT_TRUE(frame_->GetAction(id)->isEnabled()) << id;
}

// Each accelerator pressed as the user presses it, in the shown window with the text
// pane focused, and its command seen at work: a dialog it opens, or what it does to
// the text and the clipboard.
TEST_F(MainFrameTest, AcceleratorsReachTheirCommands) {
  // The window is shown so that key presses travel through its real shortcuts.
  CTEVRAView* view = app_.View();
  frame_->show();
  QClipboard* clipboard = QGuiApplication::clipboard();
  auto selectAll = [view](const char* text) {
    view->setPlainText(QString::fromUtf8(text));
    view->selectAll();
  };
  // The window becomes active again after each dialog, as it does for the user.
  auto press = [this, view](const char* keys) {
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
    view->setFocus();
    QTest::keySequence(frame_, QKeySequence(QString::fromLatin1(keys)));
  };

  // The file commands: each opens its dialog (or the question before it), closed
  // unanswered.
  const struct {
    const char* keys;
    const char* dialog;
  } dialogs[] = {{"Ctrl+O", "打开"}, {"Ctrl+S", "保存为"}, {"Ctrl+P", "打印"}};
  for (const auto& row : dialogs) {
    SCOPED_TRACE(row.keys);
    view->setPlainText({});
    ModalAnswerer answers;
    answers.Reject();
    press(row.keys);
    EXPECT_TRUE(answers.Done());
    // A single caption means no save question came before the dialog on empty text.
    EXPECT_EQ(answers.Texts(), QStringList({QString::fromUtf8(row.dialog)}));
  }
  {
    // Unsaved text makes New ask first; No then empties the view.
    view->setPlainText({});
    view->insertPlainText(QStringLiteral("unsaved"));
    ModalAnswerer answers;
    answers.PressButton(QMessageBox::No);
    press("Ctrl+N");
    EXPECT_EQ(answers.Texts(), QStringList({"将改动保存到 无标题？"}));
    EXPECT_EQ(view->toPlainText(), "");
  }

  // The editing commands, each under both of its keys.
  for (const char* keys : {"Ctrl+Z", "Alt+Backspace"}) {
    SCOPED_TRACE(keys);
    view->setPlainText({});
    view->insertPlainText(QStringLiteral("typed"));
    press(keys);
    EXPECT_EQ(view->toPlainText(), "");
  }
  for (const char* keys : {"Ctrl+X", "Shift+Del"}) {
    SCOPED_TRACE(keys);
    // The clipboard is cleared first, so its content can only come from this press.
    clipboard->clear();
    selectAll("cut me");
    press(keys);
    EXPECT_EQ(view->toPlainText(), "");
    EXPECT_EQ(clipboard->text(), "cut me");
  }
  for (const char* keys : {"Ctrl+C", "Ctrl+Ins"}) {
    SCOPED_TRACE(keys);
    clipboard->clear();
    selectAll("copy me");
    press(keys);
    EXPECT_EQ(view->toPlainText(), "copy me");
    EXPECT_EQ(clipboard->text(), "copy me");
  }
  for (const char* keys : {"Ctrl+V", "Shift+Ins"}) {
    SCOPED_TRACE(keys);
    clipboard->setText(QStringLiteral("pasted"));
    view->setPlainText({});
    press(keys);
    EXPECT_EQ(view->toPlainText(), "pasted");
  }

  // One pane only: F6 and Shift+F6 belong to their commands, which lead nowhere.
  for (const auto& [keys, id] :
       {std::pair{"F6", ID_NEXT_PANE}, std::pair{"Shift+F6", ID_PREV_PANE}}) {
    QAction* action = frame_->GetAction(id);
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence(QString::fromLatin1(keys)))) << keys;
    EXPECT_FALSE(action->isEnabled()) << keys;
  }
  // The transfer items carry no key.
  EXPECT_TRUE(frame_->GetAction(ID_COMM_UPLOAD)->shortcuts().isEmpty());
  EXPECT_TRUE(frame_->GetAction(ID_COMM_DOWNLOAD)->shortcuts().isEmpty());
}

// Eleven entries are eight buttons and three separators, each button with its icon and tooltip;
// the bar starts at the top and may be moved or floated to any side.
TEST_F(MainFrameTest, ToolbarHoldsElevenEntriesWithTooltips) {
  QToolBar* bar = frame_->ToolBar();
  QStringList entries;
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) {
      entries.append(QStringLiteral("-"));
      continue;
    }
    entries.append(action->toolTip());
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull()) << action->toolTip().toStdString();
  }
  EXPECT_EQ(entries, QStringList({"新建", "打开", "保存", "-", "剪切", "复制", "粘贴", "-", "打印",
                                  "-", "关于"}));
  EXPECT_EQ(frame_->toolBarArea(bar), Qt::TopToolBarArea);
  EXPECT_EQ(bar->allowedAreas(), Qt::AllToolBarAreas);
  EXPECT_TRUE(bar->isFloatable());
  EXPECT_TRUE(bar->isMovable());
}

// Each trigger flips both the bar's visibility and the check mark together.
TEST_F(MainFrameTest, ToolbarAndStatusBarCommandsShowAndHideWithCheckMark) {
  frame_->show();
  QAction* toolbar = frame_->GetAction(ID_VIEW_TOOLBAR);
  QAction* status = frame_->GetAction(ID_VIEW_STATUS_BAR);
  EXPECT_TRUE(toolbar->isChecked());
  toolbar->trigger();
  EXPECT_TRUE(frame_->ToolBar()->isHidden());
  EXPECT_FALSE(toolbar->isChecked());
  toolbar->trigger();
  EXPECT_FALSE(frame_->ToolBar()->isHidden());
  EXPECT_TRUE(toolbar->isChecked());
  status->trigger();
  EXPECT_TRUE(frame_->statusBar()->isHidden());
  EXPECT_FALSE(status->isChecked());
}

// Highlighting an item shows its prompt; a bare menu title and the communication items give a
// blank line.
TEST_F(MainFrameTest, StatusBarShowsThePromptOfTheHighlightedCommand) {
  frame_->show();
  EXPECT_EQ(frame_->MessageText(), "就绪");
  QMenu* file = Menus()[0];
  QMenu* comm = Menus()[2];
  file->popup(frame_->mapToGlobal(QPoint(0, 0)));
  file->setActiveAction(frame_->GetAction(ID_FILE_NEW));
  EXPECT_EQ(frame_->MessageText(), "建立新文档");
  file->setActiveAction(frame_->GetAction(ID_APP_EXIT));
  EXPECT_EQ(frame_->MessageText(), "退出应用程序；提示保存文档");
  file->hide();
  comm->popup(frame_->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(frame_->MessageText(), "");  // a menu title: blank
  comm->setActiveAction(frame_->GetAction(ID_COMM_UPLOAD));
  EXPECT_EQ(frame_->MessageText(), "");  // no prompt for the communication items
  comm->hide();
  QMenu* data = Menus()[4];
  data->popup(frame_->mapToGlobal(QPoint(0, 0)));
  const std::pair<int, const char*> prompts[] = {
      {ID_DATA_SITE_FIT, "用控制点把坐标点从工地坐标系转换到国家坐标系"},
      {ID_DATA_EXPORT, "把坐标点写成 CSV、DXF、仪器格式或 GIS 格式的文件"},
      {ID_DATA_UPLOAD_TEXT, "把坐标点变成仪器格式的新文档，以便上传"},
      {ID_DATA_SAVE_PLAN, "把平面图存为 PNG、SVG 或 PDF 文件"},
      {ID_DATA_PRINT_PLAN, "打印平面图"},
  };
  for (const auto& [id, prompt] : prompts) {
    data->setActiveAction(frame_->GetAction(id));
    EXPECT_EQ(frame_->MessageText(), QString::fromUtf8(prompt)) << id;
  }
  data->hide();
  // The idle text returns only after events are processed, so this polls for up to five seconds,
  // processing events each round.
  ASSERT_TRUE(WaitUntil([&] { return frame_->MessageText() == "就绪"; }, std::chrono::seconds(5),
                        [] { QCoreApplication::processEvents(); }));

  // The pointer resting on a toolbar button shows the prompt; leaving it, the idle text.
  QWidget* save = frame_->ToolBar()->widgetForAction(frame_->GetAction(ID_FILE_SAVE));
  // Acts as the pointer resting on the button; the empty status-tip event below acts as the
  // pointer leaving it.
  frame_->GetAction(ID_FILE_SAVE)->showStatusText(save);
  EXPECT_EQ(frame_->MessageText(), "保存活动文档");
  QStatusTipEvent leave{QString()};
  QCoreApplication::sendEvent(frame_, &leave);
  EXPECT_EQ(frame_->MessageText(), "就绪");
}

// A transfer's progress, then its summary, stand where the idle text stood: prompts
// still cover them while a menu is open or the pointer rests on a button, and only
// another document (New, Open) brings back the idle text.
TEST_F(MainFrameTest, TransferSummaryOutlivesTheIdleTextUntilTheDocumentIsReplaced) {
  // Fixes the progress text so the line can be compared exactly.
  struct FixedStatus : TransferStatus {
    std::string ProgressText() const override { return "下载中: 1 行, 6 字节, 0:00"; }
  };
  frame_->show();
  const auto status = std::make_shared<FixedStatus>();
  // The progress line shows while the stop button is visible; TransferEnds replaces it with the
  // summary and hides the button.
  frame_->TransferBegins(status);
  EXPECT_EQ(frame_->MessageText(), "下载中: 1 行, 6 字节, 0:00");
  EXPECT_TRUE(frame_->StopButton()->isVisible());
  frame_->TransferEnds(status.get(), "下载结束 (结束标志): 1 行, 7 字节");
  EXPECT_EQ(frame_->MessageText(), "下载结束 (结束标志): 1 行, 7 字节");
  EXPECT_TRUE(frame_->StopButton()->isHidden());

  QMenu* file = Menus()[0];
  file->popup(frame_->mapToGlobal(QPoint(0, 0)));
  file->setActiveAction(frame_->GetAction(ID_FILE_NEW));
  EXPECT_EQ(frame_->MessageText(), "建立新文档");
  file->hide();
  ASSERT_TRUE(
      WaitUntil([&] { return frame_->MessageText() == "下载结束 (结束标志): 1 行, 7 字节"; },
                std::chrono::seconds(5), [] { QCoreApplication::processEvents(); }));
  QWidget* save = frame_->ToolBar()->widgetForAction(frame_->GetAction(ID_FILE_SAVE));
  frame_->GetAction(ID_FILE_SAVE)->showStatusText(save);
  EXPECT_EQ(frame_->MessageText(), "保存活动文档");
  QStatusTipEvent leave{QString()};
  QCoreApplication::sendEvent(frame_, &leave);
  // Leaving the button brings back the summary, not the idle text.
  EXPECT_EQ(frame_->MessageText(), "下载结束 (结束标志): 1 行, 7 字节");

  // New clears the summary; a later summary is cleared again when a file is opened.
  app_.OnFileNew();
  EXPECT_EQ(frame_->MessageText(), "就绪");
  frame_->TransferEnds(status.get(), "上传结束 (完成): 0 行, 0 字节");
  const auto file2 = config_.dir() / "b.txt";
  WriteFile(file2, "xyz");
  ASSERT_TRUE(app_.OpenDocumentFile(Q(file2)));
  EXPECT_EQ(frame_->MessageText(), "就绪");
}

TEST_F(MainFrameTest, IndicatorsAreAsWideAsTheirTextAndBlankWhileLocksAreOff) {
  for (int id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
    QLabel* label = frame_->Indicator(id);
    ASSERT_NE(label, nullptr);
    // Each label is at least as wide as this two-character text.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(QStringLiteral("大写")));
    // The offscreen platform has no keyboard LEDs: every lock reads as off.
    EXPECT_EQ(label->text(), "");
  }
}

// The title follows the document: untitled, then the opened file's name, then untitled again after
// New.
TEST_F(MainFrameTest, TitleFollowsTheDocument) {
  EXPECT_EQ(frame_->windowTitle(), "无标题 - TEVRA");
  const auto file = config_.dir() / "a.txt";
  WriteFile(file, "abc");
  ASSERT_TRUE(app_.OpenDocumentFile(Q(file)));
  EXPECT_EQ(frame_->windowTitle(), "a.txt - TEVRA");
  app_.OnFileNew();
  EXPECT_EQ(frame_->windowTitle(), "无标题 - TEVRA");
}

}  // namespace
}  // namespace tevra::test
