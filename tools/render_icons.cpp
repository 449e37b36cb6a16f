// Renders SVG icons into raw pixels with Qt's own SVG icon engine, the renderer the
// program would otherwise run at every start-up, so the pixels are the same. Run by the
// build; the program then wraps the pixels as they stand: no SVG parsing and no image
// decoder (whose plugins Qt loads all at once) before its window shows.
// Usage: tevra-render-icons OUTDIR SIZES FILE.svg...
//   SIZES is a comma-separated list of edge lengths in pixels; each FILE.svg gives
//   OUTDIR/FILE-<size>.rgba for each size: size x size pixels, each the bytes R, G, B,
//   A (premultiplied) in that order whatever the machine's byte order, rows top to
//   bottom, nothing else.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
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
      const QImage image = icon.pixmap(QSize(size, size))
                               .toImage()
                               .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
      const QString out =
          QStringLiteral("%1/%2-%3.rgba").arg(outDir, QFileInfo(svg).completeBaseName()).arg(size);
      const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
      QFile file(out);
      if (image.size() != QSize(size, size) || image.bytesPerLine() != size * 4 ||
          !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "render-icons: cannot render %s at %d pixels into %s\n",
                     qPrintable(svg), size, qPrintable(out));
        return 1;
      }
    }
  }
  return 0;
}
