/*
 * Holds the shell's static command tables: one list of every command with its menu text and
 * handler, plus menus, accelerators, toolbar, status-bar indicators and the commands barred during
 * a download, each given as a list of command ids. The accessor functions at the end hand out
 * spans over these namespace-scope arrays, which live for the whole run, so a caller may keep a
 * span. The id lists refer back to entries of kCommands by id, so an id used in a menu or key
 * table needs an entry there to get text and a handler.
 */
#include "app/command_table.h"

#include <array>

#include "app/resource_ids.h"
#include "app/tevra_app.h"
#include "view/tevra_view.h"

namespace tevra {
namespace {

using App = CTEVRAApp;
using View = CTEVRAView;

// The communication commands set only the view handler, leaving the application handler null, so
// the routing reaches them through the view. The recent-file entry and the two pane entries have
// neither handler, so IsHandled is false for them. Only the toolbar, status-bar and points entries
// are checkable.
const std::array kCommands = {
    Command{ID_FILE_NEW, "新建(&N)\tCtrl+N", &App::OnFileNew},
    Command{ID_FILE_OPEN, "打开(&O)...\tCtrl+O", &App::OnFileOpen},
    Command{ID_FILE_SAVE, "保存(&S)\tCtrl+S", &App::OnFileSave},
    Command{ID_FILE_SAVE_AS, "另存为(&A)...", &App::OnFileSaveAs},
    Command{ID_FILE_PRINT, "打印(&P)...\tCtrl+P", &App::OnFilePrint},
    Command{ID_FILE_PRINT_PREVIEW, "打印预览(&V)", &App::OnFilePrintPreview},
    Command{ID_FILE_PRINT_SETUP, "打印设置(&R)...", &App::OnFilePrintSetup},
    Command{ID_FILE_MRU_FILE1, "最近文件", nullptr},
    Command{ID_APP_EXIT, "退出(&X)", &App::OnAppExit},
    Command{ID_EDIT_UNDO, "撤消(&U)\tCtrl+Z", &App::OnEditUndo},
    Command{ID_EDIT_CUT, "剪切(&T)\tCtrl+X", &App::OnEditCut},
    Command{ID_EDIT_COPY, "复制(&C)\tCtrl+C", &App::OnEditCopy},
    Command{ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V", &App::OnEditPaste},
    Command{ID_COMM_UPLOAD, "上      传", nullptr, false, &View::OnCommUpload},
    Command{ID_COMM_DOWNLOAD, "下      载", nullptr, false, &View::OnCommDownload},
    Command{ID_COMM_SETTINGS, "通讯参数", nullptr, false, &View::OnCommSettings},
    Command{ID_VIEW_TOOLBAR, "工具栏(&T)", &App::OnViewToolbar, true},
    Command{ID_VIEW_STATUS_BAR, "状态栏(&S)", &App::OnViewStatusBar, true},
    Command{ID_DATA_POINTS, "坐标点(&P)", &App::OnDataPoints, true},
    Command{ID_DATA_OPEN_POINTS, "打开坐标文件(&O)...", &App::OnDataOpenPoints},
    Command{ID_DATA_EDITOR_POINTS, "读取编辑器文本(&W)", &App::OnDataEditorPoints},
    Command{ID_DATA_EXPORT, "导出坐标(&E)...", &App::OnDataExport},
    Command{ID_DATA_SITE_FIT, "坐标转换(&T)...", &App::OnDataSiteFit},
    Command{ID_DATA_UPLOAD_TEXT, "生成上传数据(&U)...", &App::OnDataUploadText},
    Command{ID_DATA_SAVE_PLAN, "保存平面图(&S)...", &App::OnDataSavePlan},
    Command{ID_DATA_PRINT_PLAN, "打印平面图(&R)...", &App::OnDataPrintPlan},
    Command{ID_APP_ABOUT, "关于 TEVRA(&A)...", &App::OnAppAbout},
    // A single pane: nothing to move to, so these keys stay inert.
    Command{ID_NEXT_PANE, "", nullptr},
    Command{ID_PREV_PANE, "", nullptr},
};

// Order here is order in the menu; ID_SEPARATOR draws a line, so the recent-file entry sits
// between two separators, above Exit.
constexpr std::array kFileMenu = {ID_FILE_NEW,           ID_FILE_OPEN,        ID_FILE_SAVE,
                                  ID_FILE_SAVE_AS,       ID_SEPARATOR,        ID_FILE_PRINT,
                                  ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_SEPARATOR,
                                  ID_FILE_MRU_FILE1,     ID_SEPARATOR,        ID_APP_EXIT};
constexpr std::array kEditMenu = {ID_EDIT_UNDO, ID_SEPARATOR, ID_EDIT_CUT, ID_EDIT_COPY,
                                  ID_EDIT_PASTE};
constexpr std::array kCommMenu = {ID_COMM_UPLOAD, ID_COMM_DOWNLOAD, ID_SEPARATOR, ID_COMM_SETTINGS};
constexpr std::array kViewMenu = {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR};
constexpr std::array kDataMenu = {ID_DATA_POINTS,      ID_DATA_OPEN_POINTS, ID_DATA_EDITOR_POINTS,
                                  ID_SEPARATOR,        ID_DATA_SITE_FIT,    ID_DATA_EXPORT,
                                  ID_DATA_UPLOAD_TEXT, ID_SEPARATOR,        ID_DATA_SAVE_PLAN,
                                  ID_DATA_PRINT_PLAN};
constexpr std::array kHelpMenu = {ID_APP_ABOUT};

// Left to right on the menu bar; each items span points into one of the constexpr id arrays above,
// which outlive it.
const std::array kMenus = {
    MenuDef{"文件(&F)", kFileMenu}, MenuDef{"编辑(&E)", kEditMenu}, MenuDef{"通讯(&C)", kCommMenu},
    MenuDef{"查看(&V)", kViewMenu}, MenuDef{"数据(&D)", kDataMenu}, MenuDef{"帮助(&H)", kHelpMenu},
};

// Undo, cut, copy and paste each have two key combinations here, for example Ctrl+X and
// Shift+Delete both reach ID_EDIT_CUT. F6 and Shift+F6 lead to the pane ids, whose entries have no
// handler.
const std::array kAccelerators = {
    Accelerator{Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    Accelerator{Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    Accelerator{Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
    Accelerator{Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
    Accelerator{Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    Accelerator{Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
    Accelerator{Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    Accelerator{Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    Accelerator{Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
    Accelerator{Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
    Accelerator{Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    Accelerator{Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    Accelerator{QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    Accelerator{Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
};

// The toolbar is a subset of the menu commands, with separators splitting file, clipboard, print
// and about buttons.
constexpr std::array kToolbar = {ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE,  ID_SEPARATOR,
                                 ID_EDIT_CUT,   ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
                                 ID_FILE_PRINT, ID_SEPARATOR, ID_APP_ABOUT};

constexpr std::array kIndicators = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// The new, open, recent-file and upload commands, together with the upload-text and points-reading
// data commands.
constexpr std::array kBarredDuringDownload = {ID_FILE_NEW,         ID_FILE_OPEN,
                                              ID_FILE_MRU_FILE1,   ID_COMM_UPLOAD,
                                              ID_COMM_DOWNLOAD,    ID_DATA_UPLOAD_TEXT,
                                              ID_DATA_OPEN_POINTS, ID_DATA_EDITOR_POINTS};

}  // namespace

// Spans over the arrays above.
std::span<const Command> Commands() { return kCommands; }

std::span<const MenuDef> MainMenu() { return kMenus; }
std::span<const Accelerator> Accelerators() { return kAccelerators; }
std::span<const int> ToolbarButtons() { return kToolbar; }
std::span<const int> Indicators() { return kIndicators; }
std::span<const int> CommandsBarredDuringDownload() { return kBarredDuringDownload; }

}  // namespace tevra
