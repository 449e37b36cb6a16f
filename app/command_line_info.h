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
  QString m_strBadOption;  // for BadOption: the word as given
};

// args without the program name.
CCommandLineInfo ParseCommandLine(const QStringList& args);

// The text for --help.
QString CommandLineUsage();

}  // namespace tevra
