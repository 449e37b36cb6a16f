// Reads with the desktop platform's time-out rules, on a non-blocking tty and poll.
// Every wait also watches the port's cancel descriptor. A hang-up or I/O error is a
// failure; only a time-out that passes gives a short (possibly empty) count.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/comm/comm_port.h"

namespace tevra::win {

Wait WaitFor(CommPort& port, short events, std::optional<Clock::time_point> deadline) {
  for (;;) {
    if (port.cancelled.load()) return Wait::Failed;
    int timeoutMs = -1;
    if (deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return Wait::TimedOut;
      timeoutMs = static_cast<int>(std::min<long long>(left, std::numeric_limits<int>::max()));
    }
    pollfd fds[2] = {{port.fd, events, 0}, {port.cancelFd, POLLIN, 0}};
    int n = ::poll(fds, 2, timeoutMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Wait::Failed;
    }
    if (n == 0) continue;  // the deadline check above decides
    if (fds[1].revents != 0) return Wait::Failed;
    if (fds[0].revents & (POLLERR | POLLNVAL)) return Wait::Failed;
    if (fds[0].revents & POLLHUP) return events == POLLIN ? Wait::HungUp : Wait::Failed;
    if (fds[0].revents & events) return Wait::Ready;
  }
}

namespace {

constexpr DWORD MAXDWORD = std::numeric_limits<DWORD>::max();

enum class Fill { Got, Empty, Failed };

// One read() into the read-ahead buffer (which must be empty).
Fill FillInput(CommPort& port) {
  for (;;) {
    ssize_t n = ::read(port.fd, port.input.data(), port.input.size());
    if (n > 0) {
      port.inputStart = 0;
      port.inputEnd = static_cast<std::size_t>(n);
      return Fill::Got;
    }
    if (n == 0) return Fill::Failed;  // a hung-up tty reads as end of file
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return Fill::Empty;
    return Fill::Failed;  // EIO: the other end is gone
  }
}

std::size_t TakeInput(CommPort& port, unsigned char* out, std::size_t want) {
  std::size_t n = std::min(want, port.inputEnd - port.inputStart);
  std::memcpy(out, port.input.data() + port.inputStart, n);
  port.inputStart += n;
  return n;
}

std::optional<Clock::time_point> After(unsigned long long ms) {
  return Clock::now() + std::chrono::milliseconds(ms);
}

}  // namespace

BOOL ReadFile(HANDLE port, void* buffer, DWORD toRead, DWORD* read, void* /*overlapped*/) {
  if (read) *read = 0;
  if (!IsUsable(port) || (buffer == nullptr && toRead > 0)) return FALSE;
  if (port->cancelled.load()) return FALSE;
  // A caller that waits for an answer must not leave its question in our queue.
  if (!port->output.empty() && !FlushOutput(*port)) return FALSE;
  auto* out = static_cast<unsigned char*>(buffer);
  // The common case, a byte already read ahead: no clock, no system call.
  if (port->inputEnd - port->inputStart >= toRead) {
    TakeInput(*port, out, toRead);
    if (read) *read = toRead;
    return TRUE;
  }
  const COMMTIMEOUTS& t = port->timeouts;

  // The platform's rules: MAXDWORD interval with no totals returns at once with what is
  // there; MAXDWORD interval and multiplier returns on the first byte or after the
  // constant; otherwise the totals bound the whole read (0 and 0: no bound) and a
  // non-zero interval bounds the gap after the first byte.
  const bool immediate = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                         t.ReadTotalTimeoutConstant == 0;
  const bool firstByte = t.ReadIntervalTimeout == MAXDWORD &&
                         t.ReadTotalTimeoutMultiplier == MAXDWORD &&
                         t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
  std::optional<Clock::time_point> total;
  if (firstByte) {
    total = After(t.ReadTotalTimeoutConstant);
  } else if (t.ReadTotalTimeoutMultiplier != 0 || t.ReadTotalTimeoutConstant != 0) {
    total = After(static_cast<unsigned long long>(t.ReadTotalTimeoutMultiplier) * toRead +
                  t.ReadTotalTimeoutConstant);
  }
  const bool interval = t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != MAXDWORD;

  DWORD got = 0;
  while (got < toRead) {
    got += static_cast<DWORD>(TakeInput(*port, out + got, toRead - got));
    if (got == toRead || (firstByte && got > 0)) break;
    Fill fill = FillInput(*port);
    if (fill == Fill::Got) continue;
    if (fill == Fill::Failed) return FALSE;
    if (immediate) break;

    auto deadline = total;
    if (interval && got > 0) {
      auto gap = After(t.ReadIntervalTimeout);
      if (!deadline || *gap < *deadline) deadline = gap;
    }
    Wait w = WaitFor(*port, POLLIN, deadline);
    if (w == Wait::Failed) return FALSE;
    if (w == Wait::TimedOut) break;
    if (w == Wait::HungUp && FillInput(*port) != Fill::Got) return FALSE;
  }
  if (read) *read = got;
  return TRUE;
}

}  // namespace tevra::win
