// Opening and closing a port: exclusive use, raw mode, and the port's own settings
// put back when we are done with it.
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/comm/comm_port.h"
#include "platform/comm/port_names.h"

namespace tevra::win {

HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

bool IsUsable(HANDLE port) { return port != nullptr && port != INVALID_HANDLE_VALUE; }

namespace {

// Opens the device at `path` only when it is a serial port or the slave of a
// pseudo-terminal. The node is looked at through an O_PATH descriptor, which runs no
// driver's open: opening /dev/ptmx would create a terminal, /dev/tty would give the
// controlling one, and another character device may act on being opened at all.
int OpenTty(const char* path, TtyKind* kind) {
  const int probe = ::open(path, O_PATH | O_CLOEXEC);
  if (probe < 0) return -1;
  struct stat st {};
  *kind = ::fstat(probe, &st) == 0 && S_ISCHR(st.st_mode) ? KindOfTty(st.st_rdev) : TtyKind::kOther;
  if (*kind == TtyKind::kOther) {
    ::close(probe);
    return -1;
  }
  // Reopened through that descriptor rather than the name, so the node opened is the
  // node that was checked even if the name changes meanwhile.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", probe);
  const int fd = ::open(self, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  ::close(probe);
  if (fd < 0) return -1;
  struct termios2 tio {};
  if (::ioctl(fd, TCGETS2, &tio) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

HANDLE CreateFileA(const char* fileName, DWORD access, DWORD /*shareMode*/,
                   const void* /*securityAttributes*/, DWORD creation, DWORD /*flags*/,
                   HANDLE /*templateFile*/) {
  // A serial port is always opened for exclusive use, whatever share mode is asked.
  if (fileName == nullptr || creation != OPEN_EXISTING ||
      (access & (GENERIC_READ | GENERIC_WRITE)) == 0)
    return INVALID_HANDLE_VALUE;
  auto path = ResolvePortName(fileName);
  if (!path) return INVALID_HANDLE_VALUE;

  TtyKind kind = TtyKind::kOther;
  int fd = OpenTty(path->c_str(), &kind);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  // flock keeps out every other opener that asks (this program, picocom, minicom...);
  // TIOCEXCL keeps out the rest, except for root.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  ::ioctl(fd, TIOCEXCL);

  auto* port = new CommPort;
  port->fd = fd;
  port->pseudoTerminal = kind == TtyKind::kPseudoTerminal;
  port->extras = DefaultExtras();
  ::ioctl(fd, TCGETS2, &port->original);
  struct termios2 raw = port->original;
  MakeRaw(&raw);
  ::ioctl(fd, TCSETS2, &raw);
  // A session starts with an empty input queue, as on the desktop platform: whatever
  // arrived before is no part of it. TCFLSH, unlike TCSETSF, also empties the bytes
  // the kernel has not yet handed to the line discipline.
  ::ioctl(fd, TCFLSH, TCIFLUSH);
  port->requested = raw;
  port->input.resize(4096);
  port->cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (port->cancelFd < 0) {
    ::ioctl(fd, TCSETS2, &port->original);
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    delete port;
    return INVALID_HANDLE_VALUE;
  }
  RegisterPort(port);
  return port;
}

BOOL CloseHandle(HANDLE port) {
  if (!IsUsable(port)) return FALSE;
  const bool delivered = DrainOutput(*port);
  UnregisterPort(port);
  ::ioctl(port->fd, TCSETS2, &port->original);
  ::ioctl(port->fd, TIOCNXCL);
  ::close(port->fd);
  ::close(port->cancelFd);
  delete port;
  return delivered ? TRUE : FALSE;
}

}  // namespace tevra::win
