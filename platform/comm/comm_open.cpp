// Opening and closing a port: exclusive use, raw mode, and the port's own settings
// put back when we are done with it.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/comm/comm_port.h"
#include "platform/comm/port_names.h"

namespace tevra::win {

HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

bool IsUsable(HANDLE port) { return port != nullptr && port != INVALID_HANDLE_VALUE; }

namespace {

// How long close waits for queued output that makes no progress before it gives up
// on it. An instrument that is busy storing may hold XOFF for many seconds after the
// last line, and the bytes it has not taken yet are part of the upload; only a line
// that stays stopped for a whole minute is taken for dead, so close cannot hang.
constexpr auto kDrainStall = std::chrono::seconds(60);

int OpenTty(const char* path) {
  // Only a character device is opened at all: opening some other node (a FIFO, a
  // watchdog) could itself do harm.
  struct stat st {};
  if (::stat(path, &st) != 0 || !S_ISCHR(st.st_mode)) return -1;
  int fd = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct termios2 tio {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || ::ioctl(fd, TCGETS2, &tio) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits until the kernel has sent what we wrote, so closing loses no byte. A pty whose
// master is gone reports nothing queued; a line that stops moving is given up after
// kDrainStall so that close cannot hang; cancellation gives up at once.
void DrainOutput(CommPort& port) {
  int last = -1;
  auto lastProgress = std::chrono::steady_clock::now();
  for (;;) {
    int queued = 0;
    if (::ioctl(port.fd, TIOCOUTQ, &queued) != 0 || queued <= 0) break;
    auto now = std::chrono::steady_clock::now();
    if (queued != last) {
      last = queued;
      lastProgress = now;
    } else if (now - lastProgress > kDrainStall) {
      ::ioctl(port.fd, TCFLSH, TCOFLUSH);
      return;
    }
    pollfd cancel{port.cancelFd, POLLIN, 0};
    if (port.cancelled.load() || ::poll(&cancel, 1, 20) > 0) {
      ::ioctl(port.fd, TCFLSH, TCOFLUSH);
      return;
    }
  }
  // The queue is empty; this waits for the last character to leave the transmitter.
  ::ioctl(port.fd, TCSBRK, 1);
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

  int fd = OpenTty(path->c_str());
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
  DrainOutput(*port);
  UnregisterPort(port);
  ::ioctl(port->fd, TCSETS2, &port->original);
  ::ioctl(port->fd, TIOCNXCL);
  ::close(port->fd);
  ::close(port->cancelFd);
  delete port;
  return TRUE;
}

}  // namespace tevra::win
