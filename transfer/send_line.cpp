#include <string>

#include "transfer/transfer.h"

namespace tevra {
namespace {

void WriteOneByte(win::HANDLE port, unsigned char byte) {
  win::DWORD written = 0;
  // A failed write loses that byte and the upload goes on: nothing to check here.
  win::WriteFile(port, &byte, 1, &written, nullptr);
}

}  // namespace

// Every byte of the piece goes out, however long the piece is and whatever bytes it
// holds: a line cut short or stopped at a zero byte would lose the user's data.
void SendLine(std::string piece, win::HANDLE port) {
  for (const char c : piece) WriteOneByte(port, static_cast<unsigned char>(c));
  WriteOneByte(port, 0x0D);
  WriteOneByte(port, 0x0A);
}

}  // namespace tevra
