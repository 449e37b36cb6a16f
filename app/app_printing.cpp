// Printing of the application: the print dialog, printing without it, print setup and
// the preview. The view lays out the pages.
#include <cstdlib>

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/main_frame.h"
#include "app/resource_ids.h"
#include "app/string_table.h"
#include "app/tevra_app.h"
#include "platform/ui/message_box.h"
#include "view/tevra_view.h"

namespace tevra {

namespace {

// TEVRA_PRINT_FILE names a PDF file that stands in for the default printer, for
// machines without a printer and for checking the printed pages.
void ApplyPrintFile(QPrinter& printer) {
  const char* file = std::getenv("TEVRA_PRINT_FILE");
  if (!file || !*file) return;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromLocal8Bit(file));
}

}  // namespace

QPrinter* CTEVRAApp::Printer() {
  // Made on first use: asking the print system for its printers takes time at start-up.
  if (!m_printer) {
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    ApplyPrintFile(*m_printer);
  }
  return m_printer.get();
}

void CTEVRAApp::OnFilePrint() {
  QPrintDialog dialog(Printer(), m_pMainFrame.get());
  if (dialog.exec() != QDialog::Accepted) return;
  m_pView->PrintText(Printer());
}

bool CTEVRAApp::OnFilePrintDirect(const QString& printerName) {
  QPrinter printer(QPrinter::HighResolution);
  ApplyPrintFile(printer);
  if (printer.outputFormat() != QPrinter::PdfFormat) {
    if (!printerName.isEmpty()) {
      if (QPrinterInfo::printerInfo(printerName).isNull()) {
        AfxMessageBox(FormatString1(IDS_PRINTER_NOT_FOUND, printerName).toStdString());
        return false;
      }
      printer.setPrinterName(printerName);
    }
  }
  if (!printer.isValid()) {
    AfxMessageBox(FormatString1(IDS_FAILED_TO_PRINT, printer.printerName()).toStdString());
    return false;
  }
  m_pView->PrintText(&printer);
  return true;
}

void CTEVRAApp::OnFilePrintPreview() {
  QPrintPreviewDialog dialog(Printer(), m_pMainFrame.get());
  connect(&dialog, &QPrintPreviewDialog::paintRequested, m_pView, &CTEVRAView::PrintText);
  auto* preview = dialog.findChild<QPrintPreviewWidget*>();
  if (preview && m_nNumPreviewPages == 2) preview->setViewMode(QPrintPreviewWidget::FacingPagesView);
  dialog.resize(m_pMainFrame->size());
  dialog.exec();
  // Remember one page or two side by side for the next preview.
  if (preview)
    m_nNumPreviewPages = preview->viewMode() == QPrintPreviewWidget::SinglePageView ? 1 : 2;
}

void CTEVRAApp::OnFilePrintSetup() {
  QPageSetupDialog dialog(Printer(), m_pMainFrame.get());
  dialog.exec();
}

}  // namespace tevra
