// Queues, line parameters, time-outs and flow escapes of an open port.
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/comm/comm_port.h"
#include "platform/comm/comm_seams.h"

namespace tevra::win {
namespace {

std::atomic<bool> g_failSetupComm{false};

// The read-ahead buffer follows the SetupComm request within these bounds. Below
// 4 KiB (the tty's own input buffer) one-byte reads would cost a system call every few
// bytes: at 128 bytes the receive loop drops to a sixth of cat's speed. Above 64 KiB
// the kernel's queue does the rest.
constexpr std::size_t kMinInputBuffer = 4 * 1024;
constexpr std::size_t kMaxInputBuffer = 64 * 1024;
// Gathering beyond this would only delay the bytes: the kernel queues more than enough.
constexpr std::size_t kMaxOutputQueue = 64 * 1024;

// A UART driver that cannot reach a rate sets the nearest one it can and reports it;
// more than this much off and the line would not talk to the instrument.
bool CloseEnough(unsigned asked, unsigned got) {
  unsigned diff = asked > got ? asked - got : got - asked;
  return static_cast<unsigned long long>(diff) * 100 <= static_cast<unsigned long long>(asked) * 3;
}

}  // namespace

void SetSetupCommFailure(bool fail) { g_failSetupComm.store(fail); }

BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue) {
  if (!IsUsable(port) || g_failSetupComm.load()) return FALSE;
  if (!FlushOutput(*port)) return FALSE;
  port->outputQueue = std::min<std::size_t>(outQueue, kMaxOutputQueue);
  port->output.reserve(port->outputQueue);
  if (inQueue == 0) return TRUE;
  // Keep bytes already read ahead: move them to the front, then size the buffer.
  auto& in = port->input;
  std::size_t pending = port->inputEnd - port->inputStart;
  std::memmove(in.data(), in.data() + port->inputStart, pending);
  port->inputStart = 0;
  port->inputEnd = pending;
  in.resize(std::max(pending, std::clamp<std::size_t>(inQueue, kMinInputBuffer, kMaxInputBuffer)));
  in.shrink_to_fit();
  return TRUE;
}

BOOL GetCommState(HANDLE port, DCB* dcb) {
  if (!IsUsable(port) || dcb == nullptr) return FALSE;
  struct termios2 tio {};
  if (::ioctl(port->fd, TCGETS2, &tio) != 0) return FALSE;
  DescribeLine(tio, port->extras, dcb);
  return TRUE;
}

BOOL SetCommState(HANDLE port, DCB* dcb) {
  if (!IsUsable(port) || dcb == nullptr) return FALSE;
  struct termios2 before {};
  if (::ioctl(port->fd, TCGETS2, &before) != 0) return FALSE;
  struct termios2 wanted {};
  if (!RequestLine(*dcb, before, &wanted)) return FALSE;
  if (::ioctl(port->fd, TCSETS2, &wanted) != 0) return FALSE;

  // A driver that cannot do what was asked may set something else and say nothing;
  // the line would then garble every byte. A pseudo-terminal always reports 8 data bits
  // and no parity, and that is not a refusal.
  constexpr tcflag_t kFrame = CSIZE | PARENB | PARODD | CMSPAR;
  struct termios2 after {};
  const bool asAsked = ::ioctl(port->fd, TCGETS2, &after) == 0 &&
                       CloseEnough(wanted.c_ospeed, after.c_ospeed) &&
                       (after.c_cflag & CSTOPB) == (wanted.c_cflag & CSTOPB) &&
                       (port->pseudoTerminal ||
                        (after.c_cflag & kFrame) == (wanted.c_cflag & kFrame));
  if (!asAsked) {
    ::ioctl(port->fd, TCSETS2, &before);
    return FALSE;
  }
  port->requested = wanted;
  port->extras = *dcb;
  return TRUE;
}

BOOL SetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) {
  if (!IsUsable(port) || timeouts == nullptr) return FALSE;
  port->timeouts = *timeouts;
  return TRUE;
}

BOOL ClearCommError(HANDLE port, DWORD* errors, COMSTAT* stat) {
  if (!IsUsable(port)) return FALSE;
  if (errors) *errors = 0;
  if (stat) {
    int in = 0;
    int out = 0;
    if (::ioctl(port->fd, TIOCINQ, &in) != 0 || in < 0) in = 0;
    if (::ioctl(port->fd, TIOCOUTQ, &out) != 0 || out < 0) out = 0;
    *stat = COMSTAT{};
    const std::size_t readAhead = port->inputEnd - port->inputStart;
    stat->cbInQue = static_cast<DWORD>(readAhead + static_cast<std::size_t>(in));
    stat->cbOutQue = static_cast<DWORD>(port->output.size() + static_cast<std::size_t>(out));
  }
  return TRUE;
}

BOOL EscapeCommFunction(HANDLE port, DWORD function) {
  if (!IsUsable(port)) return FALSE;
  switch (function) {
    case SETXOFF:
      return ::ioctl(port->fd, TCXONC, TCOOFF) == 0 ? TRUE : FALSE;
    case SETXON:
      return ::ioctl(port->fd, TCXONC, TCOON) == 0 ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

BOOL GetRequestedLine(HANDLE port, RequestedLine* line) {
  if (!IsUsable(port) || line == nullptr) return FALSE;
  line->iflag = port->requested.c_iflag;
  line->oflag = port->requested.c_oflag;
  line->cflag = port->requested.c_cflag;
  line->lflag = port->requested.c_lflag;
  line->ospeed = port->requested.c_ospeed;
  line->ispeed = port->requested.c_ispeed;
  return TRUE;
}

}  // namespace tevra::win
