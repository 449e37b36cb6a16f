#pragma once
// The program's command line: the framework's single-document switches (each after
// "/" or "-") plus the long options Linux users expect.
#include <QString>
#include <QStringList>

namespace tevra {

struct CCommandLineInfo {
  enum ShellCommand {
    FileNew,
    FileOpen,
    FilePrint,
    FilePrintTo,
    AppUnregister,
    ShowHelp,
    ShowVersion,
    ListPorts,
    ListCaptures,
    BadOption
  };
  ShellCommand m_nShellCommand = FileNew;
  QString m_strFileName;
  QString m_strPrinterName;
  QString m_strDriverName;
  QString m_strPortName;
  // For BadOption: what is wrong ("unknown option -x", "-pt needs a printer name").
  QString m_strUsageError;
};

// args without the program name, after Qt has taken its own options: any other switch
// that is not ours is a usage error, as are -p and -pt without what they print.
CCommandLineInfo ParseCommandLine(const QStringList& args);

// The text for --help.
QString CommandLineUsage();

}  // namespace tevra
