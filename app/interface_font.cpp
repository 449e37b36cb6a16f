#include "app/interface_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace tevra {

// Every menu, button and status text is Chinese. Left to itself, Qt finds the glyphs
// that the desktop's font lacks through fontconfig's fallback sort, which picks Noto
// Sans CJK where it is installed: the first text drawn in that collection has FreeType
// parse an OpenType font of 65,535 glyphs and HarfBuzz copy its large layout tables,
// about 5 ms of every start. A fallback named here is taken before the sorted ones.
//
// WenQuanYi Zen Hei comes first: a TrueType font that covers GBK with small layout
// tables. The package depends on it; the others serve a build run from a checkout.
void UseChineseInterfaceFont() {
  QFont font = QApplication::font();
  if (QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::SimplifiedChinese))
    return;
  static const char* const kFamilies[] = {"WenQuanYi Zen Hei", "Noto Sans CJK SC",
                                          "Source Han Sans SC", "WenQuanYi Micro Hei",
                                          "Droid Sans Fallback"};
  for (const char* family : kFamilies) {
    const QString name = QString::fromLatin1(family);
    // Also tells whether the family is installed at all: an unknown one has no systems.
    if (QFontDatabase::writingSystems(name).contains(QFontDatabase::SimplifiedChinese)) {
      QStringList families = font.families();
      if (families.isEmpty()) families.append(font.family());
      families.append(name);
      font.setFamilies(families);
      QApplication::setFont(font);
      return;
    }
  }
}

}  // namespace tevra
