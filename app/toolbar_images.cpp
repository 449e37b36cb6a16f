#include "app/toolbar_images.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QResource>

#include "app/resource_ids.h"

static void InitResourcesOutsideNamespace() { Q_INIT_RESOURCE(tevra); }

namespace tevra {
namespace {

// The pixels that the build rendered from an SVG at one size (app/CMakeLists.txt),
// bytes R, G, B, A on every machine; a null image when they are missing or are not
// size x size pixels. Wrapped where they lie in the program's resources when they lie
// on a 4-byte boundary, as QImage reads a pixel as one 32-bit word; rcc promises no
// alignment, so elsewhere they are copied.
QImage RenderedImage(const QString& stem, int size) {
  const QResource resource(QStringLiteral("%1-%2.rgba").arg(stem).arg(size));
  const qint64 bytesPerLine = qint64(size) * 4;
  if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
      resource.size() != bytesPerLine * size)
    return {};
  const uchar* pixels = resource.data();
  constexpr auto format = QImage::Format_RGBA8888_Premultiplied;
  if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0)
    return QImage(pixels, size, size, bytesPerLine, format);
  QImage copy(size, size, format);
  for (int row = 0; row < size; ++row)
    std::memcpy(copy.scanLine(row), pixels + row * bytesPerLine, std::size_t(bytesPerLine));
  return copy;
}

// An icon from the pixels that the build rendered, one image per size. A size becomes a
// pixmap only when something is drawn at it; what is drawn comes from Qt's own pixmap
// icon over that one image, as with an icon built from all of them.
class RenderedIconEngine : public QIconEngine {
 public:
  RenderedIconEngine(QString stem, QList<int> sizes)
      : stem_(std::move(stem)), sizes_(std::move(sizes)) {}

  QIconEngine* clone() const override { return new RenderedIconEngine(stem_, sizes_); }
  QString key() const override { return QStringLiteral("tevra-rendered"); }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int size : sizes_) sizes.append(QSize(size, size));
    return sizes;
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return For(size).actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return For(size).pixmap(size, mode, state);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    For(rect.size() * scale).paint(painter, rect, Qt::AlignCenter, mode, state);
  }

 private:
  // The smallest image at least as large as asked for, else the largest: the one that
  // Qt's pixmap icon would pick among all of them.
  const QIcon& For(const QSize& wanted) {
    const int edge = std::max(wanted.width(), wanted.height());
    int chosen = sizes_.back();
    for (int size : sizes_) {
      if (size >= edge) {
        chosen = size;
        break;
      }
    }
    QIcon& icon = loaded_[chosen];
    if (icon.isNull()) icon.addPixmap(QPixmap::fromImage(RenderedImage(stem_, chosen)));
    return icon;
  }

  QString stem_;
  QList<int> sizes_;  // ascending
  std::map<int, QIcon> loaded_;
};

QIcon RenderedIcon(const QString& stem, const QList<int>& sizes) {
  for (int size : sizes)
    if (RenderedImage(stem, size).isNull()) return {};
  return QIcon(new RenderedIconEngine(stem, sizes));
}

}  // namespace

void InitShellResources() { InitResourcesOutsideNamespace(); }

QIcon ToolbarImage(int id) {
  const char* name = nullptr;
  switch (id) {
    case ID_FILE_NEW:
      name = "new";
      break;
    case ID_FILE_OPEN:
      name = "open";
      break;
    case ID_FILE_SAVE:
      name = "save";
      break;
    case ID_EDIT_CUT:
      name = "cut";
      break;
    case ID_EDIT_COPY:
      name = "copy";
      break;
    case ID_EDIT_PASTE:
      name = "paste";
      break;
    case ID_FILE_PRINT:
      name = "print";
      break;
    case ID_APP_ABOUT:
      name = "about";
      break;
    default:
      return {};
  }
  return RenderedIcon(QStringLiteral(":/toolbar/%1").arg(QLatin1String(name)), {16, 24, 32, 48});
}

QIcon WindowIcon() { return RenderedIcon(QStringLiteral(":/icons/tevra"), {16, 32, 64, 128}); }

}  // namespace tevra
