#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("无标题 - TEVRA"));
  window.setCentralWidget(new QPlainTextEdit);
  window.show();
  return app.exec();
}
