#include <QApplication>
#include <QStringList>

#include "app/command_line_info.h"
#include "app/console_commands.h"
#include "app/tevra_app.h"
#include "platform/mbcs/file_name.h"

namespace {

// The arguments as given, each keeping its exact bytes: a file name from an archive
// made elsewhere is often not UTF-8, and Qt's own reading of argv loses such bytes.
QStringList Arguments(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args.append(tevra::FileNameFromBytes(QByteArray(argv[i])));
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  // Terminal requests first: they need no display. A switch that is not ours may be
  // Qt's own, so it is judged once Qt has taken its own.
  int exitCode = 0;
  const tevra::CCommandLineInfo terminal = tevra::ParseCommandLine(Arguments(argc, argv));
  if (terminal.m_nShellCommand != tevra::CCommandLineInfo::BadOption &&
      tevra::RunConsoleCommand(terminal, &exitCode))
    return exitCode;

  // Qt takes its own options (-style, -session ...) out of argc and argv; the rest is
  // ours, so "-style fusion" never names a file "fusion".
  QApplication application(argc, argv);
  const QStringList args = Arguments(argc, argv);
  if (tevra::RunConsoleCommand(tevra::ParseCommandLine(args), &exitCode)) return exitCode;
  tevra::CTEVRAApp theApp;
  if (!theApp.InitInstance(args)) return theApp.ExitCode();
  return theApp.Run();
}
