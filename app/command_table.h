#pragma once
// The shell's commands in one place: what each is called in the menu, which keys
// reach it and which handler the command routing ends at. Prompts and tooltips come
// from the string table under the same id. Menus, accelerators and toolbar are lists
// of these ids.
#include <span>

#include <QKeySequence>

namespace tevra {

class CTEVRAApp;
class CTEVRAView;
using CommandHandler = void (CTEVRAApp::*)();
using ViewCommandHandler = void (CTEVRAView::*)();

// A command is handled by the view or by the application (the routing tries the view
// first); with neither, nothing handles it and the item stays disabled.
struct Command {
  int id;
  const char* text;  // menu item text, UTF-8; "\t" leads the key shown in the menu
  CommandHandler handler;
  bool checkable = false;
  ViewCommandHandler viewHandler = nullptr;

  bool IsHandled() const { return handler != nullptr || viewHandler != nullptr; }
};

struct Accelerator {
  QKeyCombination keys;
  int id;
};

struct MenuDef {
  const char* title;
  std::span<const int> items;  // ID_SEPARATOR for a separator
};

std::span<const Command> Commands();
std::span<const MenuDef> MainMenu();
std::span<const Accelerator> Accelerators();
std::span<const int> ToolbarButtons();
// The status-bar panes after the message pane.
std::span<const int> Indicators();
// The commands that are disabled while a download writes into the pane.
std::span<const int> PaneReplacingCommands();

}  // namespace tevra
