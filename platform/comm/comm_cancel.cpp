// Cancellation of blocked port calls from another thread. The set of open ports is
// what makes that safe: a cancel only touches a port that is still registered, and a
// port leaves the set (under the same lock) before it is destroyed.
#include <sys/eventfd.h>

#include <mutex>
#include <unordered_set>

#include "platform/comm/comm_port.h"

namespace tevra::win {
namespace {

std::mutex& PortsMutex() {
  static std::mutex m;
  return m;
}
std::unordered_set<HANDLE>& Ports() {
  static std::unordered_set<HANDLE> ports;
  return ports;
}

void Cancel(CommPort& port) {
  port.cancelled.store(true);
  ::eventfd_write(port.cancelFd, 1);
}

}  // namespace

void RegisterPort(HANDLE port) {
  std::lock_guard lock(PortsMutex());
  Ports().insert(port);
}

void UnregisterPort(HANDLE port) {
  std::lock_guard lock(PortsMutex());
  Ports().erase(port);
}

void CancelCommIo(HANDLE port) {
  std::lock_guard lock(PortsMutex());
  if (Ports().count(port)) Cancel(*port);
}

void CancelAllCommIo() {
  std::lock_guard lock(PortsMutex());
  for (HANDLE port : Ports()) Cancel(*port);
}

}  // namespace tevra::win
