// Printing of the application: the print dialog, printing without it, print setup and
// the preview. The view lays out the pages.
#include <cstdlib>

#include <QDir>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/main_frame.h"
#include "app/plan_output.h"
#include "app/resource_ids.h"
#include "app/string_table.h"
#include "app/tevra_app.h"
#include "platform/files/whole_file.h"
#include "platform/mbcs/file_name.h"
#include "platform/ui/message_box.h"
#include "view/tevra_view.h"

namespace tevra {

namespace {

// TEVRA_PRINT_FILE names a PDF file that stands in for the default printer, for
// machines without a printer and for checking the printed pages.
bool ApplyPrintFile(QPrinter& printer) {
  const char* file = std::getenv("TEVRA_PRINT_FILE");
  if (!file || !*file) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(FileNameFromBytes(QByteArray(file)));
  return true;
}

// Qt's stand-in when the machine has no printer: PDF output to no file at all.
bool IsNoPrinter(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
}

// "找不到打印机 %1。" for a printer that does not exist; without a name (no printer is
// installed at all) the text stands without it.
void ReportNoPrinter(const QString& name) {
  const QString text = name.isEmpty()
                           ? LoadString(IDS_PRINTER_NOT_FOUND).remove(QStringLiteral(" %1"))
                           : FormatString1(IDS_PRINTER_NOT_FOUND, name);
  AfxMessageBox(text.toStdString());
}

// A print that could not start or failed, named by where it went: the file of PDF
// output, else the printer.
void ReportPrintFailure(const QPrinter& printer) {
  if (IsNoPrinter(printer)) {
    ReportNoPrinter({});
    return;
  }
  const QString target = printer.outputFormat() == QPrinter::PdfFormat
                             ? QDir::toNativeSeparators(ShownFileName(printer.outputFileName()))
                             : printer.printerName();
  AfxMessageBox(FormatString1(IDS_FAILED_TO_PRINT, target).toStdString());
}

// PDF output to a file the user made read-only leaves it as it is, as saves do.
void ReportReadOnlyPdf(const QPrinter& printer) {
  AfxMessageBox(QStringLiteral("%1\n\n该文件是只读的。")
                    .arg(FormatString1(IDS_FAILED_TO_PRINT, QDir::toNativeSeparators(ShownFileName(
                                                                printer.outputFileName()))))
                    .toStdString(),
                MB_OK | MB_ICONEXCLAMATION);
}

bool IsReadOnlyPdf(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() &&
         files::IsReadOnlyFile(FileNameBytes(printer.outputFileName()).toStdString());
}

// Says what came of a print that was asked for; true when it was printed.
bool ReportPrintResult(CTEVRAView::PrintResult result, const QPrinter& printer) {
  switch (result) {
    case CTEVRAView::PrintResult::Printed:
      return true;
    case CTEVRAView::PrintResult::NothingInRange:
      AfxMessageBox(LoadString(IDS_NOTHING_TO_PRINT).toStdString(), MB_OK | MB_ICONEXCLAMATION);
      return false;
    case CTEVRAView::PrintResult::ReadOnlyFile:
      ReportReadOnlyPdf(printer);
      return false;
    case CTEVRAView::PrintResult::Failed:
      break;
  }
  ReportPrintFailure(printer);
  return false;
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
  QPrinter* printer = Printer();
  QPrintDialog dialog(printer, m_pMainFrame.get());
  if (dialog.exec() != QDialog::Accepted) return;
  ReportPrintResult(m_pView->PrintText(printer), *printer);
  // A page range belongs to one print; the next dialog and the preview start with all.
  printer->setPrintRange(QPrinter::AllPages);
  printer->setPageRanges({});
}

bool CTEVRAApp::OnFilePrintDirect(const QString& printerName) {
  QPrinter printer(QPrinter::HighResolution);
  if (!ApplyPrintFile(printer)) {
    if (!printerName.isEmpty()) {
      if (QPrinterInfo::printerInfo(printerName).isNull()) {
        ReportNoPrinter(printerName);
        return false;
      }
      printer.setPrinterName(printerName);
    }
  }
  if (!printer.isValid() || IsNoPrinter(printer)) {
    ReportPrintFailure(printer);
    return false;
  }
  return ReportPrintResult(m_pView->PrintText(&printer), printer);
}

void CTEVRAApp::OnFilePrintPreview() {
  QPrintPreviewDialog dialog(Printer(), m_pMainFrame.get());
  connect(&dialog, &QPrintPreviewDialog::paintRequested, m_pView, &CTEVRAView::PrintText);
  auto* preview = dialog.findChild<QPrintPreviewWidget*>();
  if (preview && m_nNumPreviewPages == 2)
    preview->setViewMode(QPrintPreviewWidget::FacingPagesView);
  dialog.resize(m_pMainFrame->size());
  dialog.exec();
  // Remember one page or two side by side for the next preview.
  if (preview)
    m_nNumPreviewPages = preview->viewMode() == QPrintPreviewWidget::SinglePageView ? 1 : 2;
}

void CTEVRAApp::OnDataPrintPlan() {
  if (!ShowPlan()) return;
  QPrinter* printer = Printer();
  QPrintDialog dialog(printer, m_pMainFrame.get());
  // The plan is one page.
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  if (dialog.exec() != QDialog::Accepted) return;
  if (IsReadOnlyPdf(*printer)) return ReportReadOnlyPdf(*printer);
  if (!PrintPlan(printer, PanelPlan(), PanelPlanSize())) ReportPrintFailure(*printer);
}

void CTEVRAApp::OnFilePrintSetup() {
  QPageSetupDialog dialog(Printer(), m_pMainFrame.get());
  dialog.exec();
}

}  // namespace tevra
