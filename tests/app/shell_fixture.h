/*
 * Provides the tests with one shared QApplication, made on the first call or taken over if one
 * already exists, plus helpers that write and read files byte for byte and turn a path into a
 * QString.
 */
#pragma once
// A real application object with its main window on the offscreen platform, over a
// temporary per-user store.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>

#include "app/main_frame.h"
#include "app/tevra_app.h"
#include "support/temp_config.h"
#include "view/tevra_doc.h"
#include "view/tevra_view.h"

namespace tevra::test {

inline QApplication& EnsureApplication() {
  // Static because QApplication keeps referring to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "tevra_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                 ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                 : new QApplication(argc, argv);
  return *app;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps "\r\n" as given; the temporary stream closes, and so flushes, at the end of
  // the statement.
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // An unopened file gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline QString Q(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace tevra::test
