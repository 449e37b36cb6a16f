#pragma once
// Command, string and resource numbers of the shell. The numbers are those the
// framework gives its standard commands, so every table of the shell can be keyed by
// one id.
namespace tevra {

constexpr int IDR_MAINFRAME = 128;
constexpr int IDD_ABOUTBOX = 100;

constexpr int ID_SEPARATOR = 0;

constexpr int ID_COMM_UPLOAD = 32771;
constexpr int ID_COMM_DOWNLOAD = 32772;
constexpr int ID_COMM_SETTINGS = 32773;

// The menu 数据(&D): the points the text holds.
constexpr int ID_DATA_POINTS = 32780;
constexpr int ID_DATA_EXPORT = 32781;
constexpr int ID_DATA_UPLOAD_TEXT = 32782;
constexpr int ID_DATA_SAVE_PLAN = 32783;
constexpr int ID_DATA_PRINT_PLAN = 32784;
constexpr int ID_DATA_OPEN_POINTS = 32785;
constexpr int ID_DATA_EDITOR_POINTS = 32786;
constexpr int ID_DATA_SITE_FIT = 32787;

constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_FILE_MRU_FILE4 = 57619;

constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;

constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;

constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;

// Strings of the framework that the shell shows.
constexpr int AFX_IDS_APP_TITLE = 57344;
constexpr int AFX_IDS_IDLEMESSAGE = 57345;
constexpr int AFX_IDS_OPENFILE = 61440;
constexpr int AFX_IDS_SAVEFILE = 61441;
constexpr int AFX_IDS_ALLFILTER = 61442;
constexpr int AFX_IDS_UNTITLED = 61443;
constexpr int AFX_IDP_ASK_TO_SAVE = 61699;
constexpr int AFX_IDP_FAILED_TO_CREATE_DOC = 61700;
constexpr int AFX_IDP_UNREG_DONE = 61707;

// Texts of the shell that have no number of the framework.
constexpr int IDS_ABOUT_CAPTION = 2;
constexpr int IDS_ABOUT_VERSION = 3;
constexpr int IDS_ABOUT_SECOND_LINE = 4;
constexpr int IDS_ABOUT_OK = 5;
constexpr int IDS_FAILED_TO_PRINT = 6;
constexpr int IDS_PRINTER_NOT_FOUND = 7;
constexpr int IDS_STOP = 8;
constexpr int IDS_NOTHING_TO_PRINT = 20;
constexpr int IDS_ABOUT_LICENCE = 21;

}  // namespace tevra
