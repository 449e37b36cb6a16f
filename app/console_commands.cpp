#include "app/console_commands.h"

#include <iostream>

#include "platform/comm/port_list.h"
#include "transfer/capture/capture_list.h"

namespace tevra {

bool RunConsoleCommand(const CCommandLineInfo& info, int* exitCode) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::ShowHelp:
      std::cout << CommandLineUsage().toStdString();
      *exitCode = 0;
      return true;
    case CCommandLineInfo::ShowVersion:
      std::cout << "TEVRA " << TEVRA_VERSION << "\n";
      *exitCode = 0;
      return true;
    case CCommandLineInfo::ListPorts:
      *exitCode = win::PrintPortList(std::cout);
      return true;
    case CCommandLineInfo::ListCaptures:
      *exitCode = PrintCaptureList(std::cout);
      return true;
    case CCommandLineInfo::BadOption:
      std::cerr << "tevra: unknown option " << info.m_strBadOption.toStdString() << "\n"
                << CommandLineUsage().toStdString();
      *exitCode = 2;
      return true;
    default:
      return false;
  }
}

}  // namespace tevra
