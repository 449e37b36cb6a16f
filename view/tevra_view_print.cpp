// Printing the pane's text: a page layout of our own rather than QTextDocument::print,
// which would add page numbers at the foot of every page.
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <memory>

#include "view/tevra_view.h"

namespace tevra {

bool CTEVRAView::PrintText(QPrinter* printer) {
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

  // A printer that cannot start (no printer at all, a file that cannot be written) or
  // that fails on the way is the caller's to report.
  QPainter painter;
  if (!painter.begin(printer)) return false;
  for (int page = first; page <= last; ++page) {
    if (page > first && !printer->newPage()) return false;
    const double top = (page - 1) * body.height();
    painter.save();
    painter.translate(0, -top);
    pages->drawContents(&painter, body.translated(0, top));
    painter.restore();
  }
  return painter.end();
}

}  // namespace tevra
