/*
 * Makes Qt's own texts Simplified Chinese: sets the default locale, then loads and installs the
 * qtbase translator, which is kept in a static so this happens once.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tevra {

bool InstallChineseTranslations() {
  static QTranslator* translator = nullptr;
  if (translator) return true;
  const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  QLocale::setDefault(chinese);
  auto* candidate = new QTranslator(QCoreApplication::instance());
  if (!candidate->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // On failure the static stays null, so a later call tries again.
    delete candidate;
    return false;
  }
  QCoreApplication::installTranslator(candidate);
  translator = candidate;
  return true;
}

}  // namespace tevra
