// Printing the pane's text: a page layout of our own rather than QTextDocument::print,
// which would add page numbers at the foot of every page.
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>

#include <memory>

#include "view/tevra_view.h"

namespace tevra {

void CTEVRAView::PrintText(QPrinter* printer) {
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
  const QRectF body(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
  pages->setPageSize(body.size());

  QPainter painter(printer);
  if (!painter.isActive()) return;
  const int count = pages->pageCount();
  for (int page = 0; page < count; ++page) {
    if (page > 0) printer->newPage();
    painter.save();
    painter.translate(0, -page * body.height());
    pages->drawContents(&painter, body.translated(0, page * body.height()));
    painter.restore();
  }
}

}  // namespace tevra
