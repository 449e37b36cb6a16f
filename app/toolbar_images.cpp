#include "app/toolbar_images.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QFile>
#include <QIconEngine>
#include <QList>
#include <QPainter>

#include "app/resource_ids.h"

static void InitResourcesOutsideNamespace() { Q_INIT_RESOURCE(tevra); }

namespace tevra {
namespace {

QString RenderedPath(const QString& stem, int size) {
  return QStringLiteral("%1-%2.png").arg(stem).arg(size);
}

// An icon from PNGs that the build rendered from its SVG, one per size
// (app/CMakeLists.txt). A size is read only when something is drawn at it, so the
// window shows without decoding images it does not draw; what is drawn comes from Qt's
// own pixmap icon over that one file, as with an icon built from all the files.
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
    if (icon.isNull()) icon.addFile(RenderedPath(stem_, chosen), QSize(chosen, chosen));
    return icon;
  }

  QString stem_;
  QList<int> sizes_;  // ascending
  std::map<int, QIcon> loaded_;
};

QIcon RenderedIcon(const QString& stem, const QList<int>& sizes) {
  for (int size : sizes)
    if (!QFile::exists(RenderedPath(stem, size))) return {};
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
