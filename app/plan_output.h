#pragma once
// The plan on paper and in picture files: 保存平面图 and 打印平面图. What the plan
// looks like is the points panel's business; it is handed in as a function that draws
// the plan, as shown, into a target rectangle of any painter.
#include <functional>

#include <QByteArray>
#include <QRectF>
#include <QSize>

class QPainter;
class QPrinter;
class QWidget;

namespace tevra {

using PlanPainter = std::function<void(QPainter& painter, const QRectF& target)>;

enum class PlanPicture { Png, Svg, Pdf };

// The plan drawn at size (pixels; points for the page of a PDF, which is A4 and turned
// to suit) through Qt's own writer of the kind: the file's bytes, empty on failure.
QByteArray RenderPlan(PlanPicture kind, const PlanPainter& draw, QSize size);

// Asks for a file (PNG, SVG or PDF) and writes the plan there. A failure is told in a
// box and leaves an existing file as it was. True when the file was written.
bool SavePlanPicture(QWidget* parent, const PlanPainter& draw, QSize size);

// The plan on one page, as large as the page allows with its proportions kept. False
// when the printer could not start or failed.
bool PrintPlan(QPrinter* printer, const PlanPainter& draw, QSize size);

}  // namespace tevra
