#include <QApplication>

#include "app/tevra_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tevra::CTEVRAApp theApp;
  if (!theApp.InitInstance(QApplication::arguments().mid(1))) return theApp.ExitCode();
  return theApp.Run();
}
