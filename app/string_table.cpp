/*
 * Keeps every shell text as UTF-8 in one constant table keyed by resource number, and answers each
 * lookup by scanning that table from the start. CommandPrompt and CommandTooltip split a command's
 * entry at its newlines, and FormatString1 puts one argument in place of "%1". All three go
 * through LoadString, so a number missing from the table gives an empty text in every case.
 */
#include "app/string_table.h"

#include <array>
#include <utility>

#include "app/resource_ids.h"

namespace tevra {
namespace {

// One row of the table: a resource number from app/resource_ids.h and the text shown for it.
struct StringEntry {
  int id;
  const char* text;  // UTF-8
};

// Lookup goes by value and not by position, so rows may appear in any order; if a number appeared
// twice, only its first row would ever be returned.
constexpr std::array kStrings = {
    StringEntry{AFX_IDS_APP_TITLE, "TEVRA"},
    StringEntry{AFX_IDS_IDLEMESSAGE, "就绪"},
    StringEntry{IDR_MAINFRAME, "TEVRA\n\nTEVRA\n\n\nTEVRA.Document\nTEVRA Document"},

    StringEntry{ID_FILE_NEW, "建立新文档\n新建"},
    StringEntry{ID_FILE_OPEN, "打开一个现有文档\n打开"},
    StringEntry{ID_FILE_SAVE, "保存活动文档\n保存"},
    StringEntry{ID_FILE_SAVE_AS, "将活动文档以一个新文件名保存\n另存为"},
    StringEntry{ID_FILE_PRINT_SETUP, "改变打印机及打印选项\n打印设置"},
    StringEntry{ID_FILE_PRINT, "打印活动文档\n打印"},
    StringEntry{ID_FILE_PRINT_PREVIEW, "显示整页\n打印预览"},
    StringEntry{ID_FILE_MRU_FILE1, "打开该文档"},
    StringEntry{ID_FILE_MRU_FILE1 + 1, "打开该文档"},
    StringEntry{ID_FILE_MRU_FILE1 + 2, "打开该文档"},
    StringEntry{ID_FILE_MRU_FILE4, "打开该文档"},
    StringEntry{ID_EDIT_COPY, "复制被选对象并将其置于剪贴板上\n复制"},
    StringEntry{ID_EDIT_CUT, "剪切被选对象并将其置于剪贴板上\n剪切"},
    StringEntry{ID_EDIT_PASTE, "插入剪贴板内容\n粘贴"},
    StringEntry{ID_EDIT_UNDO, "撤消最后一步操作\n撤消"},
    StringEntry{ID_DATA_POINTS, "显示或隐藏坐标点面板：点表、平面图和警告\n坐标点"},
    StringEntry{ID_APP_ABOUT, "显示程序信息，版本号和版权\n关于"},
    StringEntry{ID_APP_EXIT, "退出应用程序；提示保存文档\n退出"},
    StringEntry{ID_VIEW_TOOLBAR, "显示或隐藏工具栏\n显隐工具栏"},
    StringEntry{ID_VIEW_STATUS_BAR, "显示或隐藏状态栏\n显隐状态栏"},
    StringEntry{ID_DATA_OPEN_POINTS,
                "把坐标文件读入坐标点面板，不放进编辑器；文件再大也可以\n打开坐标文件"},
    StringEntry{ID_DATA_EDITOR_POINTS, "坐标点面板改回显示编辑器文本中的坐标点\n读取编辑器文本"},
    StringEntry{ID_DATA_SITE_FIT, "用控制点把坐标点从工地坐标系转换到国家坐标系\n坐标转换"},
    StringEntry{ID_DATA_EXPORT, "把坐标点写成 CSV、DXF、仪器格式或 GIS 格式的文件\n导出坐标"},
    StringEntry{ID_DATA_UPLOAD_TEXT, "把坐标点变成仪器格式的新文档，以便上传\n生成上传数据"},
    StringEntry{ID_DATA_SAVE_PLAN, "把平面图存为 PNG、SVG 或 PDF 文件\n保存平面图"},
    StringEntry{ID_DATA_PRINT_PLAN, "打印平面图\n打印平面图"},

    StringEntry{ID_INDICATOR_CAPS, "大写"},
    StringEntry{ID_INDICATOR_NUM, "数字"},
    StringEntry{ID_INDICATOR_SCRL, "滚动"},

    StringEntry{AFX_IDS_OPENFILE, "打开"},
    StringEntry{AFX_IDS_SAVEFILE, "保存为"},
    StringEntry{AFX_IDS_ALLFILTER, "所有文件 (*.*)"},
    StringEntry{AFX_IDS_UNTITLED, "无标题"},
    StringEntry{AFX_IDP_ASK_TO_SAVE, "将改动保存到 %1？"},
    StringEntry{AFX_IDP_FAILED_TO_CREATE_DOC, "建立空文档失败。"},
    StringEntry{AFX_IDP_UNREG_DONE, "系统注册项已被移除并且相应的 INI 文件（假如存在）也被删除。"},

    StringEntry{IDS_ABOUT_CAPTION, "关于 TEVRA"},
    StringEntry{IDS_ABOUT_VERSION, "TEVRA 1.0 版"},
    StringEntry{IDS_ABOUT_SECOND_LINE, "全站仪数据通讯 (C) 2026"},
    StringEntry{IDS_ABOUT_OK, "确定"},
    StringEntry{IDS_ABOUT_LICENCE,
                "本程序是自由软件：您可以依照 GNU 通用公共许可证第 3 版或（由您选择）任何更高版本"
                "再发布和修改它。本程序不提供任何担保。"},
    StringEntry{IDS_FAILED_TO_PRINT, "无法打印到 %1。"},
    StringEntry{IDS_PRINTER_NOT_FOUND, "找不到打印机 %1。"},
    StringEntry{IDS_STOP, "停止"},
    StringEntry{IDS_NOTHING_TO_PRINT, "所选的页码范围内没有页，未打印任何内容。"},
};

}  // namespace

// Linear search over the whole table; the first row whose number matches is decoded from UTF-8,
// and no match gives a null, empty QString.
QString LoadString(int id) {
  for (const auto& entry : kStrings)
    if (entry.id == id) return QString::fromUtf8(entry.text);
  return {};
}

// The text before the first newline, or the whole text when there is none: "建立新文档\n新建" gives
// "建立新文档".
QString CommandPrompt(int id) { return LoadString(id).section(QLatin1Char('\n'), 0, 0); }

// The text between the first and second newlines; an entry without a newline, such as "大写", gives
// an empty tooltip.
QString CommandTooltip(int id) { return LoadString(id).section(QLatin1Char('\n'), 1, 1); }

QString FormatString1(int id, const QString& arg) {
  // Not QString::arg: a title holding "%2" must come through as it is.
  QString text = LoadString(id);
  // A literal replacement of every "%1" in the stored text, done in one pass, so "%1" or "%2"
  // inside arg is not replaced again: "无法打印到 %1。" with "A%2" gives "无法打印到 A%2。".
  text.replace(QStringLiteral("%1"), arg);
  return text;
}

}  // namespace tevra
