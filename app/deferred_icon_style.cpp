#include "app/deferred_icon_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace tevra {
namespace {

// The menu bar and every toolbar ask for their overflow arrow as they are made, and the
// style reads it from an image file, which makes Qt load each of its image-format
// plugins before the window can show. The arrow is drawn only when a bar runs out of
// room, so the image is read then.
class DeferredStandardIcon : public QIconEngine {
 public:
  DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which)
      : style_(style), which_(which) {}

  QIconEngine* clone() const override { return new DeferredStandardIcon(style_, which_); }
  QString key() const override { return QStringLiteral("tevra-deferred-standard"); }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Real().availableSizes(mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().pixmap(size, mode, state);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Real().paint(painter, rect, Qt::AlignCenter, mode, state);
  }

 private:
  const QIcon& Real() {
    if (!resolved_ && style_) real_ = style_->standardIcon(which_);
    resolved_ = true;
    return real_;
  }

  QPointer<QStyle> style_;  // the proxied style, which may be replaced meanwhile
  QStyle::StandardPixmap which_;
  bool resolved_ = false;
  QIcon real_;
};

class DeferredIconStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
      return QIcon(new DeferredStandardIcon(baseStyle(), which));
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

}  // namespace

void InstallDeferredIconStyle() {
  QStyle* current = QApplication::style();
  if (!current || dynamic_cast<DeferredIconStyle*>(current)) return;
  // A new instance of the same style (the desktop's, or the one named by -style), since
  // the application deletes the style it replaces.
  QApplication::setStyle(new DeferredIconStyle(current->name()));
}

}  // namespace tevra
