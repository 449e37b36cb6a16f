#include <QApplication>
#include <QStringList>

#include "app/command_line_info.h"
#include "app/console_commands.h"
#include "app/tevra_app.h"

int main(int argc, char** argv) {
  // Terminal requests first: they need no display.
  QStringList args;
  for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  int exitCode = 0;
  if (tevra::RunConsoleCommand(tevra::ParseCommandLine(args), &exitCode)) return exitCode;

  QApplication application(argc, argv);
  tevra::CTEVRAApp theApp;
  if (!theApp.InitInstance(args)) return theApp.ExitCode();
  return theApp.Run();
}
