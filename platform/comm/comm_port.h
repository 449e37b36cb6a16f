#pragma once
// What a port handle holds. Private to platform/comm: it speaks the kernel's termios2
// (asm/termbits.h), which cannot share a translation unit with <termios.h>.
#include <asm/termbits.h>

#include <atomic>
#include <vector>

#include "platform/comm/comm.h"

namespace tevra::win {

struct CommPort {
  int fd = -1;
  // Readable once the port is cancelled; polled beside the port by every wait.
  int cancelFd = -1;
  std::atomic<bool> cancelled{false};

  // The settings the port had before we took it, put back at close.
  struct termios2 original {};
  // What SetCommState last asked the kernel for (a pseudo-terminal reports something
  // else for data bits and parity, so this is the record of what we asked).
  struct termios2 requested {};
  // The DCB fields that termios has no place for, as the last SetCommState gave them.
  DCB extras{};
  COMMTIMEOUTS timeouts{};

  // Bytes read from the kernel but not yet handed to the caller.
  std::vector<unsigned char> input;
  std::size_t inputStart = 0;
  std::size_t inputEnd = 0;
};

// A handle that can be used at all (not null, not INVALID_HANDLE_VALUE).
bool IsUsable(HANDLE port);

// DCB <-> termios2, in one place. RequestLine fails (false, `out` untouched) for what a
// line cannot do: baud 0, data bits outside 5..8, unknown parity or stop-bit codes.
bool RequestLine(const DCB& dcb, const struct termios2& current, struct termios2* out);
void DescribeLine(const struct termios2& tio, const DCB& extras, DCB* dcb);
// Raw binary mode: no echo, no line editing, no translation of CR/LF or signals.
void MakeRaw(struct termios2* tio);
// The DCB fields a freshly opened port reports that termios does not hold.
DCB DefaultExtras();

// The open ports, for cancellation from other threads.
void RegisterPort(HANDLE port);
void UnregisterPort(HANDLE port);

}  // namespace tevra::win
