// A first runnable window: the edit pane with a File menu (open, save, save as, print
// to a PDF file, quit).
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrinter>

#include "platform/ui/message_box.h"
#include "platform/ui/qt_message_box.h"
#include "platform/ui/ui_thread.h"
#include "view/tevra_doc.h"
#include "view/tevra_view.h"

namespace tevra {
namespace {

const QString kAllFiles = QStringLiteral("所有文件 (*.*)");

class MainWindow : public QMainWindow {
 public:
  MainWindow() {
    setCentralWidget(m_pView);
    m_pView->setFocus();
    InstallQtMessageBoxPresenter(this, QStringLiteral("TEVRA"));
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(QStringLiteral("新建(&N)"), QKeySequence::New, this, [this] {
      if (SaveModified()) m_doc.OnNewDocument();
    });
    file->addAction(QStringLiteral("打开(&O)..."), QKeySequence::Open, this, [this] { Open(); });
    file->addAction(QStringLiteral("保存(&S)"), QKeySequence::Save, this, [this] { Save(); });
    file->addAction(QStringLiteral("另存为(&A)..."), this, [this] { SaveAs(); });
    file->addSeparator();
    file->addAction(QStringLiteral("打印到 PDF 文件(&P)..."), QKeySequence::Print, this, [this] { PrintToPdf(); });
    file->addSeparator();
    file->addAction(QStringLiteral("退出(&X)"), this, [this] { close(); });
    connect(&m_doc, &CTEVRADoc::titleChanged, this, [this] { UpdateTitle(); });
    m_doc.OnNewDocument();
    UpdateTitle();
    resize(800, 600);
  }

  bool Open(const QString& given = {}) {
    if (!SaveModified()) return false;
    const QString path = given.isEmpty()
        ? QFileDialog::getOpenFileName(this, QStringLiteral("打开"), {}, kAllFiles) : given;
    return !path.isEmpty() && m_doc.OnOpenDocument(path);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (!SaveModified()) {
      event->ignore();
      return;
    }
    // No box and no pane call may reach the window once it is gone.
    SuppressMessageBoxes();
    AbandonUiCalls();
    event->accept();
  }

 private:
  void UpdateTitle() { setWindowTitle(m_doc.GetTitle() + QStringLiteral(" - TEVRA")); }

  bool Save() { return m_doc.GetPathName().isEmpty() ? SaveAs() : m_doc.OnSaveDocument(m_doc.GetPathName()); }

  bool SaveAs() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), m_doc.GetPathName(),
                                                      kAllFiles);
    return !path.isEmpty() && m_doc.OnSaveDocument(path);
  }

  // The save prompt before the text is given up; false when the user cancels.
  bool SaveModified() {
    if (!m_doc.IsModified()) return true;
    const std::string text = QStringLiteral("将改动保存到 %1？").arg(m_doc.GetTitle()).toStdString();
    switch (AfxMessageBox(text, MB_YESNOCANCEL)) {
      case IDYES:
        return Save();
      case IDNO:
        return true;
      default:
        return false;
    }
  }

  void PrintToPdf() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("打印到 PDF 文件"), {},
                                                      QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    m_pView->PrintText(&printer);
  }

  CTEVRAView* m_pView = new CTEVRAView;
  CTEVRADoc m_doc{m_pView};
};

}  // namespace
}  // namespace tevra

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TEVRA"));
  tevra::MainWindow window;
  window.show();
  window.activateWindow();
  if (argc > 1) window.Open(QString::fromLocal8Bit(argv[1]));
  return app.exec();
}
