// How many bytes wait on each side of a port, so that a reader can tell whether its
// next read will block.
#include <sys/ioctl.h>

#include "platform/comm/comm_port.h"

namespace tevra::win {

BOOL ClearCommError(HANDLE port, DWORD* errors, COMSTAT* stat) {
  if (errors) *errors = 0;
  if (!IsUsable(port)) return FALSE;
  int waitingIn = 0;
  int waitingOut = 0;
  if (::ioctl(port->fd, TIOCINQ, &waitingIn) != 0 || ::ioctl(port->fd, TIOCOUTQ, &waitingOut) != 0)
    return FALSE;
  if (stat) {
    stat->cbInQue = static_cast<DWORD>(port->inputEnd - port->inputStart) +
                    static_cast<DWORD>(waitingIn > 0 ? waitingIn : 0);
    stat->cbOutQue = static_cast<DWORD>(waitingOut > 0 ? waitingOut : 0);
  }
  return TRUE;
}

}  // namespace tevra::win
