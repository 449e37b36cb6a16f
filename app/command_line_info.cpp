#include "app/command_line_info.h"

namespace tevra {

namespace {

// "/" also begins every absolute path on this system, so "/word" is a switch only when
// the word is one of ours; "/home/a.txt" stays a file name.
bool IsKnownSwitch(const QString& word) {
  for (const char* known : {"p", "pt", "unregister", "unregserver"})
    if (word.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
  return false;
}

void ParseSwitch(CCommandLineInfo& info, const QString& word) {
  if (word.compare(QLatin1String("pt"), Qt::CaseInsensitive) == 0)
    info.m_nShellCommand = CCommandLineInfo::FilePrintTo;
  else if (word.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0)
    info.m_nShellCommand = CCommandLineInfo::FilePrint;
  else if (word.compare(QLatin1String("unregister"), Qt::CaseInsensitive) == 0 ||
           word.compare(QLatin1String("unregserver"), Qt::CaseInsensitive) == 0)
    info.m_nShellCommand = CCommandLineInfo::AppUnregister;
  // Other single-letter-style switches are ignored, as the framework ignores them.
}

void ParseParam(CCommandLineInfo& info, const QString& param) {
  if (info.m_strFileName.isEmpty()) info.m_strFileName = param;
  else if (info.m_nShellCommand == CCommandLineInfo::FilePrintTo) {
    if (info.m_strPrinterName.isEmpty()) info.m_strPrinterName = param;
    else if (info.m_strDriverName.isEmpty()) info.m_strDriverName = param;
    else if (info.m_strPortName.isEmpty()) info.m_strPortName = param;
  }
}

}  // namespace

CCommandLineInfo ParseCommandLine(const QStringList& args) {
  CCommandLineInfo info;
  bool optionsEnded = false;
  for (const QString& arg : args) {
    if (!optionsEnded && arg == QLatin1String("--")) {
      optionsEnded = true;
    } else if (!optionsEnded && arg.startsWith(QLatin1String("--"))) {
      if (arg == QLatin1String("--help")) info.m_nShellCommand = CCommandLineInfo::ShowHelp;
      else if (arg == QLatin1String("--version"))
        info.m_nShellCommand = CCommandLineInfo::ShowVersion;
      else if (arg == QLatin1String("--list-ports"))
        info.m_nShellCommand = CCommandLineInfo::ListPorts;
      else if (arg == QLatin1String("--captures"))
        info.m_nShellCommand = CCommandLineInfo::ListCaptures;
      else {
        info.m_nShellCommand = CCommandLineInfo::BadOption;
        info.m_strBadOption = arg;
      }
      if (info.m_nShellCommand != CCommandLineInfo::FileNew) return info;
    } else if (!optionsEnded && arg == QLatin1String("-h")) {
      info.m_nShellCommand = CCommandLineInfo::ShowHelp;
      return info;
    } else if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
      ParseSwitch(info, arg.mid(1));
    } else if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('/')) &&
               IsKnownSwitch(arg.mid(1))) {
      ParseSwitch(info, arg.mid(1));
    } else {
      ParseParam(info, arg);
    }
  }
  if (info.m_nShellCommand == CCommandLineInfo::FileNew && !info.m_strFileName.isEmpty())
    info.m_nShellCommand = CCommandLineInfo::FileOpen;
  return info;
}

QString CommandLineUsage() {
  return QStringLiteral(
      "Usage: tevra [FILE]\n"
      "       tevra -p FILE                         print FILE on the default printer\n"
      "       tevra -pt FILE PRINTER [DRIVER PORT]  print FILE on PRINTER\n"
      "       tevra -Unregister                     remove the program's recent-file\n"
      "                                             list and preview settings\n"
      "Switches may also begin with \"/\" (/p, /pt, /Unregister, /Unregserver).\n"
      "\n"
      "  --list-ports   show which device each COMn port name stands for\n"
      "  --captures     list the raw captures of downloads, newest first\n"
      "  --help         show this text\n"
      "  --version      show the program's version\n"
      "\n"
      "Environment: TEVRA_PRINT_FILE=out.pdf makes the default printer a PDF file.\n");
}

}  // namespace tevra
