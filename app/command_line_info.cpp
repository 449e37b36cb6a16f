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

// Applies one of our switches; false when the word is none of them.
bool ParseSwitch(CCommandLineInfo& info, const QString& word) {
  if (word.compare(QLatin1String("pt"), Qt::CaseInsensitive) == 0)
    info.m_nShellCommand = CCommandLineInfo::FilePrintTo;
  else if (word.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0)
    info.m_nShellCommand = CCommandLineInfo::FilePrint;
  else if (word.compare(QLatin1String("unregister"), Qt::CaseInsensitive) == 0 ||
           word.compare(QLatin1String("unregserver"), Qt::CaseInsensitive) == 0)
    info.m_nShellCommand = CCommandLineInfo::AppUnregister;
  else return false;
  return true;
}

void ParseParam(CCommandLineInfo& info, const QString& param) {
  if (info.m_strFileName.isEmpty()) info.m_strFileName = param;
  else if (info.m_nShellCommand == CCommandLineInfo::FilePrintTo) {
    if (info.m_strPrinterName.isEmpty()) info.m_strPrinterName = param;
    else if (info.m_strDriverName.isEmpty()) info.m_strDriverName = param;
    else if (info.m_strPortName.isEmpty()) info.m_strPortName = param;
  }
}

// A print needs a file, and a print on a named printer the name: without them the
// program would print something else than asked (or nothing), so it says so instead.
QString MissingArgument(const CCommandLineInfo& info) {
  const bool print = info.m_nShellCommand == CCommandLineInfo::FilePrint ||
                     info.m_nShellCommand == CCommandLineInfo::FilePrintTo;
  if (print && info.m_strFileName.isEmpty())
    return QStringLiteral("%1 needs a file name")
        .arg(QLatin1String(info.m_nShellCommand == CCommandLineInfo::FilePrint ? "-p" : "-pt"));
  if (info.m_nShellCommand == CCommandLineInfo::FilePrintTo && info.m_strPrinterName.isEmpty())
    return QStringLiteral("-pt needs a printer name");
  return {};
}

CCommandLineInfo BadUsage(const QString& error) {
  CCommandLineInfo info;
  info.m_nShellCommand = CCommandLineInfo::BadOption;
  info.m_strUsageError = error;
  return info;
}

}  // namespace

CCommandLineInfo ParseCommandLine(const QStringList& args) {
  CCommandLineInfo info;
  // The first switch that is not ours. A terminal request later on still wins, so that
  // --help answers even before Qt has taken its own switches out.
  QString unknownSwitch;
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
      else return BadUsage(QStringLiteral("unknown option ") + arg);
      return info;
    } else if (!optionsEnded && arg == QLatin1String("-h")) {
      info.m_nShellCommand = CCommandLineInfo::ShowHelp;
      return info;
    } else if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
      if (!ParseSwitch(info, arg.mid(1)) && unknownSwitch.isEmpty()) unknownSwitch = arg;
    } else if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('/')) &&
               IsKnownSwitch(arg.mid(1))) {
      ParseSwitch(info, arg.mid(1));
    } else {
      ParseParam(info, arg);
    }
  }
  if (!unknownSwitch.isEmpty()) return BadUsage(QStringLiteral("unknown option ") + unknownSwitch);
  if (const QString missing = MissingArgument(info); !missing.isEmpty()) return BadUsage(missing);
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
