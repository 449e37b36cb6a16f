/*
 * Answers the command-line requests that need no window: help, version, the port list, the capture
 * list and a usage error. RunConsoleCommand writes to the terminal and sets the exit code, then
 * returns true so the caller can stop there. For every other command it returns false and leaves
 * the code as it was.
 */
#include "app/console_commands.h"

#include <iostream>

#include "platform/comm/port_list.h"
#include "transfer/capture/capture_list.h"

namespace tevra {

// exitCode is dereferenced without a check, so it must point somewhere; it is written only on the
// paths that return true.
bool RunConsoleCommand(const CCommandLineInfo& info, int* exitCode) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::ShowHelp:
      std::cout << CommandLineUsage().toStdString();
      *exitCode = 0;
      return true;
    case CCommandLineInfo::ShowVersion:
      // As GNU programs give their licence.
      std::cout << "TEVRA " << TEVRA_VERSION << "\n"
                << "Copyright (C) 2026 The TEVRA developers\n"
                << "License GPLv3+: GNU GPL version 3 or later "
                   "<https://www.gnu.org/licenses/gpl.html>.\n"
                << "This is free software: you are free to change and redistribute it.\n"
                << "There is NO WARRANTY, to the extent permitted by law.\n";
      *exitCode = 0;
      return true;
    case CCommandLineInfo::ListPorts:
      *exitCode = win::PrintPortList(std::cout);
      return true;
    case CCommandLineInfo::ListCaptures:
      *exitCode = PrintCaptureList(std::cout);
      return true;
    // Usage errors go to standard error, the message first and the full usage text after it, and
    // end with exit status 2.
    case CCommandLineInfo::BadOption:
      std::cerr << "tevra: " << info.m_strUsageError.toLocal8Bit().toStdString() << "\n"
                << CommandLineUsage().toStdString();
      *exitCode = 2;
      return true;
    // Open, new, print and unregister requests get here: false, and exitCode is left untouched.
    default:
      return false;
  }
}

}  // namespace tevra
