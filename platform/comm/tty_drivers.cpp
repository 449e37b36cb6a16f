// Which character devices are serial lines, from the kernel's own list of tty drivers
// (/proc/tty/drivers: name, node, major, minor or minor range, type). /sys has no entry
// for the slaves of pseudo-terminals, and the major alone is not enough: major 4 holds
// the virtual consoles as well as the first UARTs.
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/comm/comm_port.h"
#include "platform/comm/comm_seams.h"

namespace tevra::win {
namespace {

constexpr const char* kDriversList = "/proc/tty/drivers";

std::mutex g_listMutex;
std::string g_list = kDriversList;  // guarded by g_listMutex

std::string ListPath() {
  std::lock_guard lock(g_listMutex);
  return g_list;
}

}  // namespace

void SetTtyDriversList(const char* path) {
  std::lock_guard lock(g_listMutex);
  g_list = path ? path : kDriversList;
}

TtyKind KindOfTty(unsigned long rdev) {
  const unsigned wantMajor = major(rdev);
  const unsigned wantMinor = minor(rdev);
  std::FILE* list = std::fopen(ListPath().c_str(), "re");
  if (!list) return TtyKind::kOther;
  TtyKind kind = TtyKind::kOther;
  char line[512];
  while (kind == TtyKind::kOther && std::fgets(line, sizeof line, list)) {
    unsigned devMajor = 0, first = 0, last = 0;
    char range[64] = {}, type[64] = {};
    if (std::sscanf(line, "%*s %*s %u %63s %63s", &devMajor, range, type) != 3) continue;
    const int fields = std::sscanf(range, "%u-%u", &first, &last);
    if (fields < 1) continue;
    if (fields == 1) last = first;
    if (devMajor != wantMajor || wantMinor < first || wantMinor > last) continue;
    if (std::strcmp(type, "serial") == 0) kind = TtyKind::kSerial;
    else if (std::strcmp(type, "pty:slave") == 0) kind = TtyKind::kPseudoTerminal;
    else break;  // the device's own driver is of another type
  }
  std::fclose(list);
  return kind;
}

}  // namespace tevra::win
