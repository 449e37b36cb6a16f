// Renders SVG icons into PNG files with Qt's own SVG icon engine, the renderer the
// program would otherwise run at every start-up, so the pixels are the same. Run by the
// build; the program then loads small PNGs and needs no SVG parsing before its window
// shows.
// Usage: tevra-render-icons OUTDIR SIZES FILE.svg...
//   SIZES is a comma-separated list of edge lengths in pixels; each FILE.svg gives
//   OUTDIR/FILE-<size>.png for each size.
#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUTDIR SIZES FILE.svg...\n", argv[0]);
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  QList<int> sizes;
  for (const QString& text : QString::fromLatin1(argv[2]).split(QLatin1Char(','))) {
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!ok || size <= 0) {
      std::fprintf(stderr, "render-icons: bad size '%s'\n", qPrintable(text));
      return 2;
    }
    sizes.append(size);
  }
  if (!QDir().mkpath(outDir)) {
    std::fprintf(stderr, "render-icons: cannot create %s\n", qPrintable(outDir));
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const QString svg = QString::fromLocal8Bit(argv[i]);
    const QIcon icon(svg);
    for (int size : sizes) {
      const QPixmap pixmap = icon.pixmap(QSize(size, size));
      const QString out =
          QStringLiteral("%1/%2-%3.png").arg(outDir, QFileInfo(svg).completeBaseName()).arg(size);
      if (pixmap.size() != QSize(size, size) || !pixmap.save(out, "PNG")) {
        std::fprintf(stderr, "render-icons: cannot render %s at %d pixels into %s\n",
                     qPrintable(svg), size, qPrintable(out));
        return 1;
      }
    }
  }
  return 0;
}
