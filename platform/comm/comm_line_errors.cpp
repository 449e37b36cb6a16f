// The driver's counts of line errors. Only real UARTs and most USB serial adapters keep
// them; a pseudo-terminal refuses the request, which is "unknown", not "no errors".
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <mutex>
#include <utility>

#include "platform/comm/comm_port.h"
#include "platform/comm/comm_seams.h"

namespace tevra::win {
namespace {

std::mutex& SourceMutex() {
  static std::mutex m;
  return m;
}
CommLineErrorsSource& Source() {
  static CommLineErrorsSource source;
  return source;
}

}  // namespace

void SetCommLineErrorsSource(CommLineErrorsSource source) {
  std::lock_guard lock(SourceMutex());
  Source() = std::move(source);
}

BOOL GetCommLineErrors(HANDLE port, CommLineErrors* counts) {
  if (!IsUsable(port) || counts == nullptr) return FALSE;
  {
    std::lock_guard lock(SourceMutex());
    if (Source()) return Source()(port, counts);
  }
  struct serial_icounter_struct icount {};
  if (::ioctl(port->fd, TIOCGICOUNT, &icount) != 0) return FALSE;
  // The kernel keeps these as wrapping 32-bit counters; callers subtract modulo 2^32.
  counts->frame = static_cast<DWORD>(icount.frame);
  counts->parity = static_cast<DWORD>(icount.parity);
  counts->overrun = static_cast<DWORD>(icount.overrun);
  counts->brk = static_cast<DWORD>(icount.brk);
  return TRUE;
}

}  // namespace tevra::win
