#include <string>

#include "transfer/transfer.h"

namespace tevra {
namespace {

bool WriteOneByte(win::HANDLE port, unsigned char byte) {
  win::DWORD written = 0;
  return win::WriteFile(port, &byte, 1, &written, nullptr) != win::FALSE;
}

}  // namespace

// Every byte of the piece goes out, however long the piece is and whatever bytes it
// holds: a line cut short or stopped at a zero byte would lose the user's data. A
// failed write means the line is gone, so nothing after it is tried.
bool SendLine(std::string piece, win::HANDLE port) {
  for (const char c : piece)
    if (!WriteOneByte(port, static_cast<unsigned char>(c))) return false;
  return WriteOneByte(port, 0x0D) && WriteOneByte(port, 0x0A) && win::FlushFileBuffers(port);
}

}  // namespace tevra
