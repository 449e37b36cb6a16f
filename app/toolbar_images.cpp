#include "app/toolbar_images.h"

#include <QFile>

#include "app/resource_ids.h"

static void InitResourcesOutsideNamespace() { Q_INIT_RESOURCE(tevra); }

namespace tevra {

void InitShellResources() { InitResourcesOutsideNamespace(); }

QIcon ToolbarImage(int id) {
  const char* name = nullptr;
  switch (id) {
    case ID_FILE_NEW: name = "new"; break;
    case ID_FILE_OPEN: name = "open"; break;
    case ID_FILE_SAVE: name = "save"; break;
    case ID_EDIT_CUT: name = "cut"; break;
    case ID_EDIT_COPY: name = "copy"; break;
    case ID_EDIT_PASTE: name = "paste"; break;
    case ID_FILE_PRINT: name = "print"; break;
    case ID_APP_ABOUT: name = "about"; break;
    default: return {};
  }
  const QString path = QStringLiteral(":/toolbar/%1.svg").arg(QLatin1String(name));
  if (!QFile::exists(path)) return {};
  return QIcon(path);
}

}  // namespace tevra
