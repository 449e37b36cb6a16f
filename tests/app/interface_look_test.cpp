// What the window is drawn with: the icons the build renders, the menu bar's overflow
// arrow that is read only when shown, and the desktop's font with a Chinese fallback.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QProxyStyle>
#include <QRawFont>
#include <QResource>
#include <QTextLayout>
#include <QToolButton>

#include "app/about_dlg.h"
#include "app/interface_font.h"
#include "app/resource_ids.h"
#include "app/toolbar_images.h"
#include "shell_fixture.h"

namespace tevra::test {
namespace {

QImage Pixels(const QIcon& icon, int size) {
  return icon.pixmap(QSize(size, size))
      .toImage()
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The build's rendering against Qt's own SVG renderer at every size the program ships:
// a wrong byte order, row length or size shows here as different pixels.
TEST(InterfaceLook, IconsAreTheirSvgsPixelForPixel) {
  EnsureApplication();
  InitShellResources();
  const struct {
    QIcon icon;
    QString svg;
    QList<int> sizes;
  } table[] = {
      {ToolbarImage(ID_FILE_NEW), "toolbar/new.svg", {16, 24, 32, 48}},
      {ToolbarImage(ID_FILE_PRINT), "toolbar/print.svg", {16, 24, 32, 48}},
      {ToolbarImage(ID_APP_ABOUT), "toolbar/about.svg", {16, 48}},
      {WindowIcon(), "icons/tevra.svg", {16, 32, 64, 128}},
  };
  for (const auto& row : table) {
    const QIcon svg(QStringLiteral(TEVRA_RESOURCES_DIR "/") + row.svg);
    ASSERT_FALSE(row.icon.isNull()) << row.svg.toStdString();
    for (int size : row.sizes) {
      const QImage shipped = Pixels(row.icon, size);
      ASSERT_EQ(shipped.size(), QSize(size, size)) << row.svg.toStdString() << " " << size;
      EXPECT_EQ(shipped, Pixels(svg, size)) << row.svg.toStdString() << " " << size;
      EXPECT_NE(shipped.pixel(size / 2, size / 2), 0u) << "blank: " << row.svg.toStdString();
    }
  }
}

// An image is wrapped where it lies only when its pixels start on a 4-byte boundary
// (elsewhere it is copied); the build's resources do, so no start-up copies them.
TEST(InterfaceLook, StoredPixelsLieOnFourByteBoundaries) {
  EnsureApplication();
  InitShellResources();
  int seen = 0;
  for (const QString& folder : {QStringLiteral(":/toolbar"), QStringLiteral(":/icons")}) {
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.rgba")})) {
      const QResource resource(folder + u'/' + name);
      ASSERT_TRUE(resource.isValid()) << name.toStdString();
      EXPECT_EQ(reinterpret_cast<quintptr>(resource.data()) % 4, 0u) << name.toStdString();
      ++seen;
    }
  }
  EXPECT_EQ(seen, 8 * 4 + 4);  // eight toolbar images at four sizes, the window icon at four
}

TEST(InterfaceLook, MenuBarOverflowStillShowsTheStylesArrow) {
  EnsureApplication();
  TempConfig config;
  CTEVRAApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* frame = app.MainFrame();
  frame->resize(120, 300);  // too narrow for five menu titles
  QApplication::processEvents();
  auto* more = frame->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(more->isVisible());
  QStyle* style = frame->style();
  auto* proxy = qobject_cast<QProxyStyle*>(style);
  QStyle* base = proxy ? proxy->baseStyle() : style;
  const QIcon arrow = base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
  ASSERT_FALSE(arrow.isNull());
  EXPECT_EQ(Pixels(more->icon(), 16), Pixels(arrow, 16));
  EXPECT_EQ(more->icon().availableSizes(), arrow.availableSizes());
  app.ExitInstance();
}

// The licence in the About box, whole: every line of it inside its label and the box.
TEST(InterfaceLook, AboutBoxNamesTheLicenceInFull) {
  EnsureApplication();
  CAboutDlg dialog;
  dialog.show();
  auto* licence = dialog.findChild<QLabel*>(QStringLiteral("licence"));
  ASSERT_NE(licence, nullptr);
  EXPECT_TRUE(licence->text().contains(QStringLiteral("GNU 通用公共许可证第 3 版")));
  EXPECT_TRUE(licence->isVisible());
  EXPECT_LE(licence->heightForWidth(licence->width()), licence->height());
  EXPECT_TRUE(dialog.rect().contains(licence->geometry()));
}

// Restores the application font that a test changes; the process shares it.
class FontRestorer {
 public:
  FontRestorer() : saved_(QApplication::font()) {}
  ~FontRestorer() { QApplication::setFont(saved_); }

 private:
  QFont saved_;
};

bool HoldsChinese(const QString& family) {
  return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

// The families whose glyphs draw text in font, sorted (Qt gives the runs in no set
// order).
QStringList FamiliesDrawing(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList families;
  for (const QGlyphRun& run : layout.glyphRuns()) families.append(run.rawFont().familyName());
  families.sort();
  return families;
}

TEST(InterfaceLook, DesktopFontStaysFirstWithAChineseFallback) {
  EnsureApplication();
  FontRestorer restore;
  ASSERT_FALSE(HoldsChinese(QStringLiteral("DejaVu Sans")));
  QFont latin(QStringLiteral("DejaVu Sans"));
  latin.setPointSize(13);
  latin.setWeight(QFont::Bold);
  QApplication::setFont(latin);
  UseChineseInterfaceFont();
  const QFont now = QApplication::font();
  ASSERT_EQ(now.families().size(), 2) << now.families().join(',').toStdString();
  const QString chinese = now.families()[1];
  EXPECT_EQ(now.families()[0], "DejaVu Sans");
  EXPECT_TRUE(HoldsChinese(chinese)) << chinese.toStdString();
  EXPECT_EQ(now.pointSize(), 13);
  EXPECT_EQ(now.weight(), QFont::Bold);
  // Latin in the desktop's font, Chinese in the fallback.
  QStringList both = {QStringLiteral("DejaVu Sans"), chinese};
  both.sort();
  EXPECT_EQ(FamiliesDrawing(QStringLiteral("TEVRA 点号"), now), both);
  EXPECT_EQ(FamiliesDrawing(QStringLiteral("TEVRA 1.0"), now), QStringList({"DejaVu Sans"}));
}

TEST(InterfaceLook, FontThatHoldsChineseIsKept) {
  EnsureApplication();
  FontRestorer restore;
  QString chinese;
  for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
    if (family != QStringLiteral("WenQuanYi Zen Hei")) chinese = family;
  if (chinese.isEmpty()) GTEST_SKIP() << "only one Chinese font is installed";
  QFont desktop(chinese);
  desktop.setPointSize(11);
  QApplication::setFont(desktop);
  UseChineseInterfaceFont();
  EXPECT_EQ(QApplication::font().family(), chinese);
  EXPECT_EQ(QApplication::font().pointSize(), 11);
}

}  // namespace
}  // namespace tevra::test
