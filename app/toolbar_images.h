#pragma once
#include <QIcon>

namespace tevra {

// The toolbar button image of a command, from the compiled-in resources; a null icon
// when the command has none.
QIcon ToolbarImage(int id);

// The program's icon at the sizes a window manager is given.
QIcon WindowIcon();

// Registers the compiled-in images and icons; the shell is a static library, whose
// resources are not registered by themselves. Safe to call more than once.
void InitShellResources();

}  // namespace tevra
