#include <QApplication>
#include <QStringList>

#include "app/command_line_info.h"
#include "app/console_commands.h"
#include "app/tevra_app.h"

int main(int argc, char** argv) {
  // Terminal requests first, from the arguments as given: they need no display. An
  // option that is not ours may be Qt's own, so it waits for Qt.
  QStringList given;
  for (int i = 1; i < argc; ++i) given.append(QString::fromLocal8Bit(argv[i]));
  int exitCode = 0;
  const tevra::CCommandLineInfo terminal = tevra::ParseCommandLine(given);
  if (terminal.m_nShellCommand != tevra::CCommandLineInfo::BadOption &&
      tevra::RunConsoleCommand(terminal, &exitCode))
    return exitCode;

  // Qt takes its own options (-style, -session ...) out of the command line; the rest
  // is ours, so "-style fusion" never names a file "fusion".
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments().mid(1);
  if (tevra::RunConsoleCommand(tevra::ParseCommandLine(args), &exitCode)) return exitCode;
  tevra::CTEVRAApp theApp;
  if (!theApp.InitInstance(args)) return theApp.ExitCode();
  return theApp.Run();
}
