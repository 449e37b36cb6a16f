#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <cstring>
#include <iostream>

#include "platform/comm/port_list.h"

int main(int argc, char** argv) {
  // `tevra --list-ports` answers on the terminal and needs no window.
  if (argc == 2 && std::strcmp(argv[1], "--list-ports") == 0)
    return tevra::win::PrintPortList(std::cout);

  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("无标题 - TEVRA"));
  window.setCentralWidget(new QPlainTextEdit);
  window.show();
  return app.exec();
}
