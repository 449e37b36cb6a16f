// Printing the pane's text: a page layout of our own rather than QTextDocument::print,
// which would add page numbers at the foot of every page.
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <memory>

#include "platform/mbcs/file_name.h"
#include "platform/files/whole_file.h"
#include "view/tevra_view.h"

namespace tevra {

namespace {

// Qt's PDF engine writes its file through a QFile whose errors it never checks and
// closes the file itself, so a full disk would give a cut PDF and a print that reports
// success. A preview draws on the same printer through its own engine and writes no
// file.
bool PrintsToPdfFile(QPrinter* printer) {
  return printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty() &&
         printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Pdf;
}

// Draws pages first..last (from 1) of the laid-out text, each page's part at the top
// of the painter's printable area. False when the device fails between pages.
bool DrawPages(QPainter& painter, QPagedPaintDevice& device, QTextDocument& pages,
               const QRectF& body, int first, int last) {
  for (int page = first; page <= last; ++page) {
    if (page > first && !device.newPage()) return false;
    const double top = (page - 1) * body.height();
    painter.save();
    painter.translate(0, -top);
    pages.drawContents(&painter, body.translated(0, top));
    painter.restore();
  }
  return true;
}

}  // namespace

CTEVRAView::PrintResult CTEVRAView::PrintText(QPrinter* printer) {
  std::unique_ptr<QTextDocument> pages(document()->clone());
  pages->documentLayout()->setPaintDevice(printer);
  pages->setDefaultFont(font());
  pages->setDocumentMargin(0);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // In the layout's own units, which it scales to the printer as it does the font.
  option.setTabStopDistance(tabStopDistance());
  pages->setDefaultTextOption(option);

  // The painter's origin is the top left of the printable area.
  const QRectF body(QPointF(0, 0),
                    printer->pageLayout().paintRectPixels(printer->resolution()).size());
  pages->setPageSize(body.size());

  // The pages the print dialog was given, counted from 1; all of them without a range.
  const int count = pages->pageCount();
  int first = 1;
  int last = count;
  if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
    first = printer->fromPage();
    last = std::min(count, printer->toPage() > 0 ? printer->toPage() : count);
  }
  if (first > last) return PrintResult::NothingInRange;

  // A printer that cannot start (no printer at all, a file that cannot be written) or
  // that fails on the way is the caller's to report.
  QPainter painter;
  if (!PrintsToPdfFile(printer)) {
    if (!painter.begin(printer) || !DrawPages(painter, *printer, *pages, body, first, last))
      return PrintResult::Failed;
    return painter.end() ? PrintResult::Printed : PrintResult::Failed;
  }

  // The same PDF engine with the printer's page, resolution and names, into memory.
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  QPdfWriter writer(&pdf);
  writer.setPdfVersion(printer->pdfVersion());
  writer.setResolution(printer->resolution());
  writer.setPageLayout(printer->pageLayout());
  writer.setTitle(printer->docName());
  writer.setCreator(printer->creator());
  if (!painter.begin(&writer) || !DrawPages(painter, writer, *pages, body, first, last) ||
      !painter.end())
    return PrintResult::Failed;
  const QByteArray& bytes = pdf.data();
  const int error = files::SaveFile(FileNameBytes(printer->outputFileName()).toStdString(),
                                    std::string_view(bytes.constData(), std::size_t(bytes.size())));
  if (error == files::kReadOnlyFile) return PrintResult::ReadOnlyFile;
  return error == 0 ? PrintResult::Printed : PrintResult::Failed;
}

}  // namespace tevra
