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

// Largest read-ahead buffer a SetupComm request gets; larger requests are honoured
// as this much (the kernel's own queue does the rest).
constexpr std::size_t kMaxInputBuffer = 64 * 1024;

// A UART driver that cannot reach a rate sets the nearest one it can and reports it;
// more than this much off and the line would not talk to the instrument.
bool CloseEnough(unsigned asked, unsigned got) {
  unsigned diff = asked > got ? asked - got : got - asked;
  return static_cast<unsigned long long>(diff) * 100 <= static_cast<unsigned long long>(asked) * 3;
}

}  // namespace

void SetSetupCommFailure(bool fail) { g_failSetupComm.store(fail); }

BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD /*outQueue*/) {
  if (!IsUsable(port) || g_failSetupComm.load()) return FALSE;
  if (inQueue == 0) return TRUE;
  // Keep bytes already read ahead: move them to the front, then size the buffer.
  auto& in = port->input;
  std::size_t pending = port->inputEnd - port->inputStart;
  std::memmove(in.data(), in.data() + port->inputStart, pending);
  port->inputStart = 0;
  port->inputEnd = pending;
  in.resize(std::max(pending, std::min<std::size_t>(inQueue, kMaxInputBuffer)));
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

  // Only the rate is checked on read-back: a pseudo-terminal always reports 8 data
  // bits and no parity, and that is not a refusal.
  struct termios2 after {};
  if (::ioctl(port->fd, TCGETS2, &after) != 0 || !CloseEnough(wanted.c_ospeed, after.c_ospeed)) {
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

BOOL EscapeCommFunction(HANDLE port, DWORD function) {
  if (!IsUsable(port)) return FALSE;
  switch (function) {
    case SETXOFF: return ::ioctl(port->fd, TCXONC, TCOOFF) == 0 ? TRUE : FALSE;
    case SETXON: return ::ioctl(port->fd, TCXONC, TCOON) == 0 ? TRUE : FALSE;
    default: return FALSE;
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
