#pragma once
namespace tevra {

// Makes the application's style hand out the toolbar and menu bar "more" arrows as icons
// that read their image only when they are first drawn. Everything else is the style's
// own. Safe to call more than once.
void InstallDeferredIconStyle();

}  // namespace tevra
