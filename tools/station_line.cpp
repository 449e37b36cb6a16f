/*
 * Wraps the master side of a pseudo-terminal and a process-wide interrupt flag. CatchInterrupts
 * installs a handler that only sets the flag, and every loop in Line checks Interrupted so that a
 * signal ends any wait within one poll period. Line opens the pty, drops its own slave and makes
 * the master non-blocking, so a hang-up shows as POLLHUP and a full line shows as EAGAIN.
 */
#include "tools/station_line.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace station {
namespace {

// Set only to 1, only from OnSignal; volatile sig_atomic_t is the type a signal handler may write.
volatile std::sig_atomic_t g_interrupted = 0;

void OnSignal(int) { g_interrupted = 1; }

}  // namespace

bool Interrupted() { return g_interrupted != 0; }

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // sa_flags stays zero, so there is no SA_RESTART and an interrupted poll returns at once.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // With SIGPIPE ignored, a write after the PC has gone returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Line::Line() {
  int slave = -1;
  char name[256] = {};
  if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
    std::perror("tevra-station: cannot open a pseudo-terminal");
    std::exit(1);
  }
  // Keep no slave of our own, so that the PC's close is seen as a hang-up.
  ::close(slave);
  path_ = name;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Non-blocking, so a full line gives EAGAIN and Write can check Interrupted and PcConnected
  // between tries.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Line::~Line() {
  if (master_ >= 0) ::close(master_);
}

bool Line::PcConnected() const {
  // Timeout 0 only samples the state; revents starts at zero, so a failing poll reads as
  // connected.
  pollfd p{master_, POLLIN, 0};
  ::poll(&p, 1, 0);
  return (p.revents & POLLHUP) == 0;
}

bool Line::PcReady() const {
  termios t{};
  // On a master, the terminal settings read are those of the slave.
  return PcConnected() && tcgetattr(master_, &t) == 0 && (t.c_lflag & ICANON) == 0;
}

bool Line::WaitForPc() const {
  while (!PcReady()) {
    if (Interrupted()) return false;
    SleepMs(20);
  }
  return true;
}

bool Line::WaitForPcToClose() const {
  char discard[256];
  while (PcConnected()) {
    if (Interrupted()) return false;
    // Draining keeps the PC's writes from filling the line, and Read's 100 ms wait paces this
    // loop.
    Read(discard, sizeof discard, 100);
  }
  return true;
}

bool Line::Write(std::string_view bytes) const {
  while (!bytes.empty()) {
    if (Interrupted()) return false;
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // EAGAIN or a zero-byte write ends up here: give up if the PC has hung up, else wait up to 100
    // ms for room.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (!PcConnected()) return false;
    pollfd p{master_, POLLOUT, 0};
    ::poll(&p, 1, 100);
  }
  return true;
}

long Line::Read(char* buffer, std::size_t capacity, int timeoutMs) const {
  pollfd p{master_, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeoutMs);
  // 0 is a timeout, -1 an error such as EINTR; both report that nothing came.
  if (ready <= 0) return 0;
  const ssize_t n = ::read(master_, buffer, capacity);
  if (n > 0) return n;
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  // EIO: nobody has the port open. poll reports that at once, so do not spin.
  SleepMs(std::min(timeoutMs, 50));
  return -1;
}

}  // namespace station
