// Writes: one-byte writes gathered into the output queue and handed to the kernel
// together, and the waits for queued output to leave the port. A hang-up, an I/O error
// or cancellation is a failure, and a failure means the line is gone.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/comm/comm_port.h"
#include "platform/comm/comm_seams.h"

namespace tevra::win {
namespace {

// How long queued output may make no progress before a drain gives up on it. An
// instrument that is busy storing may hold XOFF for many seconds, and the bytes it has
// not taken yet are part of the upload; only a line that stays stopped for a whole
// minute is taken for dead, so neither the line delay nor close can hang.
constexpr auto kDrainStall = std::chrono::seconds(60);

struct OutputQueueSeam {
  std::function<int()> queued;
  std::chrono::milliseconds stall{0};
};

std::mutex g_seamMutex;
OutputQueueSeam g_seam;  // guarded by g_seamMutex

OutputQueueSeam CurrentSeam() {
  std::lock_guard lock(g_seamMutex);
  return g_seam;
}

// The kernel's count of bytes queued for sending, or the seam's stand-in for it.
bool QueuedOutput(const CommPort& port, const OutputQueueSeam& seam, int* queued) {
  if (seam.queued) {
    *queued = seam.queued();
    return true;
  }
  return ::ioctl(port.fd, TIOCOUTQ, queued) == 0;  // a hung-up tty answers EIO
}

// The kernel's queue as it is now, remembered; false (and nothing remembered) when it
// can no longer be read. Once the queue has ended its last count stands.
bool SeeQueue(CommPort& port, const OutputQueueSeam& seam, int* queued) {
  if (!QueuedOutput(port, seam, queued) || *queued < 0) return false;
  if (!port.queueEnded) port.queuedSeen = static_cast<std::uint64_t>(*queued);
  return true;
}

// The queue is thrown away, or went with the line: what it held as last seen never
// left. Read once more first where it still can be, as it may have shrunk since.
void EndQueue(CommPort& port, const OutputQueueSeam& seam) {
  int queued = 0;
  SeeQueue(port, seam, &queued);
  port.queueEnded = true;
}

void DiscardQueue(CommPort& port, const OutputQueueSeam& seam) {
  EndQueue(port, seam);
  ::ioctl(port.fd, TCFLSH, TCOFLUSH);
}

// Counts bytes the kernel took. What an earlier flush or the line took is gone for
// good; the queue is then counted afresh.
void Handed(CommPort& port, std::size_t count) {
  if (port.queueEnded) {
    port.discarded += port.queuedSeen;
    port.queuedSeen = 0;
    port.queueEnded = false;
  }
  port.handed += count;
  port.undrained = true;
}

// Writes until the kernel has taken `size` bytes or the deadline passes: the count
// taken, or nothing when the line failed or the port was cancelled. The queue is read
// after each write, so that what a line that goes away takes with it is known.
std::optional<std::size_t> WriteThrough(CommPort& port, const unsigned char* data, std::size_t size,
                                        std::optional<Clock::time_point> deadline) {
  const OutputQueueSeam seam = CurrentSeam();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(port.fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      Handed(port, static_cast<std::size_t>(n));
      int queued = 0;
      SeeQueue(port, seam, &queued);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      EndQueue(port, seam);
      return std::nullopt;
    }
    const Wait w = WaitFor(port, POLLOUT, deadline);
    if (w == Wait::Failed) {
      // A cancelled port keeps its queue for the close to discard; a line that went
      // took it along.
      if (!port.cancelled.load()) EndQueue(port, seam);
      return std::nullopt;
    }
    if (w == Wait::TimedOut) break;
  }
  return done;
}

}  // namespace

void SetOutputQueueSeam(std::function<int()> queued, std::chrono::milliseconds stall) {
  std::lock_guard lock(g_seamMutex);
  g_seam = OutputQueueSeam{std::move(queued), stall};
}

bool FlushOutput(CommPort& port) {
  if (port.output.empty()) return true;
  if (port.cancelled.load()) {
    port.output.clear();
    return false;
  }
  const auto done = WriteThrough(port, port.output.data(), port.output.size(), std::nullopt);
  port.output.clear();
  return done.has_value();
}

bool DrainOutput(CommPort& port) {
  const OutputQueueSeam seam = CurrentSeam();
  if (!FlushOutput(port)) {
    DiscardQueue(port, seam);
    return false;
  }
  if (!port.undrained) return true;  // nothing written since the last drain
  const auto stallLimit = seam.queued ? Clock::duration(seam.stall) : Clock::duration(kDrainStall);
  int last = -1;
  auto lastProgress = Clock::now();
  for (;;) {
    int queued = 0;
    if (!SeeQueue(port, seam, &queued)) {
      EndQueue(port, seam);
      return false;
    }
    if (queued == 0) break;
    const auto now = Clock::now();
    if (queued != last) {
      last = queued;
      lastProgress = now;
    } else if (now - lastProgress > stallLimit) {
      DiscardQueue(port, seam);
      return false;
    }
    // No events asked for the port: poll still reports its hang-up or error at once.
    pollfd fds[2] = {{port.fd, 0, 0}, {port.cancelFd, POLLIN, 0}};
    ::poll(fds, 2, 20);
    if (port.cancelled.load() || fds[1].revents != 0 ||
        (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      DiscardQueue(port, seam);
      return false;
    }
  }
  // The queue is empty; this waits for the last character to leave the transmitter.
  if (::ioctl(port.fd, TCSBRK, 1) != 0) return false;
  port.undrained = false;
  return true;
}

BOOL WriteFile(HANDLE port, const void* buffer, DWORD toWrite, DWORD* written,
               void* /*overlapped*/) {
  if (written) *written = 0;
  if (!IsUsable(port) || (buffer == nullptr && toWrite > 0)) return FALSE;
  if (port->cancelled.load()) return FALSE;
  const auto* in = static_cast<const unsigned char*>(buffer);
  const COMMTIMEOUTS& t = port->timeouts;
  const bool timed = t.WriteTotalTimeoutMultiplier != 0 || t.WriteTotalTimeoutConstant != 0;

  // Gathered while the bytes fit the queue; a write time-out could not cut a gathered
  // write short, so with one every write goes straight to the kernel.
  if (!timed && toWrite > 0 && port->output.size() + toWrite <= port->outputQueue) {
    port->output.insert(port->output.end(), in, in + toWrite);
    port->undrained = true;
    if (port->output.size() == port->outputQueue && !FlushOutput(*port)) return FALSE;
    if (written) *written = toWrite;
    return TRUE;
  }

  if (!FlushOutput(*port)) return FALSE;
  std::optional<Clock::time_point> total;
  if (timed)
    total = Clock::now() +
            std::chrono::milliseconds(
                static_cast<unsigned long long>(t.WriteTotalTimeoutMultiplier) * toWrite +
                t.WriteTotalTimeoutConstant);
  const auto done = WriteThrough(*port, in, toWrite, total);
  if (!done) return FALSE;
  if (written) *written = static_cast<DWORD>(*done);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE port) {
  if (!IsUsable(port) || port->cancelled.load()) return FALSE;
  return FlushOutput(*port) ? TRUE : FALSE;
}

BOOL GetCommOutputSent(HANDLE port, std::uint64_t* sent) {
  if (!IsUsable(port) || sent == nullptr) return FALSE;
  int queued = 0;
  if (!port->queueEnded && !SeeQueue(*port, CurrentSeam(), &queued)) port->queueEnded = true;
  const std::uint64_t lost = port->discarded + port->queuedSeen;
  *sent = port->handed > lost ? port->handed - lost : 0;
  return TRUE;
}

BOOL DrainCommOutput(HANDLE port) {
  if (!IsUsable(port)) return FALSE;
  return DrainOutput(*port) ? TRUE : FALSE;
}

}  // namespace tevra::win
