#include "app/interface_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace tevra {

// Every menu, button and status text is Chinese. With a font that has no Chinese
// glyphs, Qt asks fontconfig to sort every installed font as a fallback for each new
// font and script it meets; at start-up that was the largest cost beyond a bare window.
// A font that holds both Latin and Chinese needs no search.
//
// WenQuanYi Zen Hei comes first although fontconfig would pick Noto Sans CJK: it is a
// TrueType font that covers GBK with small layout tables, while the first text drawn in
// the Noto CJK collection has FreeType parse an OpenType font of 65,535 glyphs and
// HarfBuzz copy its large layout tables, about 5 ms of every start. The package depends
// on Zen Hei; the others serve a build run from a checkout.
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
      font.setFamilies({name});
      QApplication::setFont(font);
      return;
    }
  }
}

}  // namespace tevra
