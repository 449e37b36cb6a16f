/*
 * Renders the plan, drawn by a caller's PlanPainter, as PNG, SVG or PDF bytes or onto a printer,
 * and saves such a picture through the save dialog. Each format points its paint device at an
 * in-memory buffer and hands it to Paint. Paint whitens the area and lets the painter draw in the
 * largest rectangle of the plan's proportions. An empty byte array stands for failure throughout.
 * SavePlanPicture takes the format from the name's extension or the chosen filter, renders, then
 * replaces the file at once.
 */
#include "app/plan_output.h"

#include <array>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>

#include "app/file_output.h"
#include "platform/ui/message_box.h"
#include "survey/output_choice.h"

namespace tevra {
namespace {

const QString kTitle = QStringLiteral("平面图");

// The largest rectangle of the plan's proportions centred in the space.
QRectF Fit(QSize plan, const QRectF& space) {
  // For example, a 400×200 plan in a 300×300 space scales to 300×150 and is centred, so it starts
  // 75 units below the space's top.
  QSizeF fitted = QSizeF(plan).scaled(space.size(), Qt::KeepAspectRatio);
  return QRectF(space.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

// Paints the plan into the device's paint area, on white. False when painting could not
// start or the device failed.
bool Paint(QPaintDevice* device, const QRectF& area, const PlanPainter& draw, QSize size) {
  QPainter painter;
  if (!painter.begin(device)) return false;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(area, Qt::white);
  // The painter draws into the fitted rectangle, not the whole area, so the margins stay white.
  draw(painter, Fit(size, area));
  // end() reports whether the device failed while being painted.
  return painter.end();
}

QByteArray RenderPng(const PlanPainter& draw, QSize size) {
  // The image is exactly the plan's size, so the fitted rectangle fills it; a null image means it
  // could not be allocated.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  if (!Paint(&image, image.rect(), draw, size)) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

QByteArray RenderSvg(const PlanPainter& draw, QSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size);
  // A view box equal to the size gives one SVG unit per plan unit.
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(kTitle);
  return Paint(&svg, QRectF(QPointF(0, 0), size), draw, size) ? bytes : QByteArray();
}

QByteArray RenderPdf(const PlanPainter& draw, QSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setTitle(kTitle);
  pdf.setCreator(QStringLiteral("TEVRA"));
  // A plan wider than tall goes on a landscape A4 page, any other on a portrait one, each with 15
  // mm margins.
  pdf.setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4),
                  size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                  QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
  // The area is the paintable rectangle's size in device pixels at the writer's resolution,
  // starting at the painter's origin.
  const QRectF area(QPointF(0, 0), pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
  return Paint(&pdf, area, draw, size) ? bytes : QByteArray();
}

struct PictureType {
  PlanPicture kind;
  const char* label;
  const char* extension;
};
// The order here fixes the filter indices, and ChooseKind's result indexes this array.
constexpr std::array kPictureTypes = {
    PictureType{PlanPicture::Png, "PNG 图像", "png"},
    PictureType{PlanPicture::Svg, "SVG 图像", "svg"},
    PictureType{PlanPicture::Pdf, "PDF 文档", "pdf"},
};

}  // namespace

QByteArray RenderPlan(PlanPicture kind, const PlanPainter& draw, QSize size) {
  // An empty size yields no bytes, which callers treat as a failure.
  if (size.isEmpty()) return {};
  switch (kind) {
    case PlanPicture::Png:
      return RenderPng(draw, size);
    case PlanPicture::Svg:
      return RenderSvg(draw, size);
    case PlanPicture::Pdf:
      return RenderPdf(draw, size);
  }
  // Reached only by a value outside the enumeration.
  return {};
}

bool SavePlanPicture(QWidget* parent, const PlanPainter& draw, QSize size) {
  std::array<FileFilter, kPictureTypes.size()> filters;
  for (std::size_t i = 0; i < kPictureTypes.size(); ++i)
    filters[i] = {QString::fromUtf8(kPictureTypes[i].label),
                  QString::fromLatin1(kPictureTypes[i].extension)};
  QString path;
  // The first filter, PNG, is preselected.
  int chosen = 0;
  if (!PromptSaveFile(parent, QStringLiteral("保存平面图"), filters, path, chosen)) return false;
  // The same rule as for the points: the name's extension where it tells, else the filter.
  std::array<std::string_view, kPictureTypes.size()> extensions;
  for (std::size_t i = 0; i < kPictureTypes.size(); ++i) extensions[i] = kPictureTypes[i].extension;
  const survey::KindChoice choice = survey::ChooseKind(QFile::encodeName(path).toStdString(),
                                                       extensions, chosen);
  // A negative kind comes with the indices of the filters that share the extension, and their
  // labels are offered in the refusal box.
  if (choice.kind < 0) {
    QStringList labels;
    for (const int shared : choice.sharing) labels.append(filters[shared].label);
    SayExtensionShared(path, labels);
    return false;
  }
  const QByteArray bytes = RenderPlan(kPictureTypes[choice.kind].kind, draw, size);
  if (bytes.isEmpty()) {
    AfxMessageBox("无法生成平面图。", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return WriteWholeFile(path, std::string_view(bytes.constData(), bytes.size()));
}

bool PrintPlan(QPrinter* printer, const PlanPainter& draw, QSize size) {
  printer->setDocName(kTitle);
  const QRectF area(QPointF(0, 0),
                    printer->pageLayout().paintRectPixels(printer->resolution()).size());
  // An empty size returns false without painting.
  return !size.isEmpty() && Paint(printer, area, draw, size);
}

}  // namespace tevra
