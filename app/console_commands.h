#pragma once
#include "app/command_line_info.h"

namespace tevra {

// The command-line requests answered on the terminal without any window (--help,
// --version, --list-ports, --captures, a usage error): true when info is one of them, with
// the program's exit status in *exitCode. Needs no display.
bool RunConsoleCommand(const CCommandLineInfo& info, int* exitCode);

}  // namespace tevra
