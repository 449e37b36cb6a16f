#pragma once
// Every text of the shell that is not a menu item: the framework's strings, the
// command prompts and tooltips, the About box. One table, looked up by number.
#include <QString>

namespace tevra {

// The text of string `id`; empty when the table has none.
QString LoadString(int id);

// A command's string is "prompt\ntooltip"; either part may be missing.
QString CommandPrompt(int id);
QString CommandTooltip(int id);

// The framework's "%1" substitution.
QString FormatString1(int id, const QString& arg);

}  // namespace tevra
