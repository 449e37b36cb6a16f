// What the serial layer takes for a port, told by the kernel's list of tty drivers:
// only serial lines and pseudo-terminal slaves are ever opened, and a line that reads
// back other than it was set is refused. A private copy of the list (the seam) lets a
// pseudo-terminal pass for a serial port or for no terminal at all.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "comm/master_io.h"
#include "platform/comm/comm.h"
#include "platform/comm/comm_seams.h"
#include "support/pty_pair.h"
#include "support/temp_config.h"

namespace tevra::win {
namespace {

namespace fs = std::filesystem;

HANDLE Open(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

// A drivers list in which the pseudo-terminal slaves' major is listed with `type`
// (nothing: not listed at all), for the life of the object.
class DriversList {
 public:
  DriversList(const test::PtyPair& pty, const std::string& type) {
    struct stat st {};
    if (::stat(pty.path().c_str(), &st) != 0) std::abort();
    std::ofstream out(config_.dir() / "drivers");
    out << "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
           "/dev/ptmx            /dev/ptmx       5       2 system\n";
    if (!type.empty())
      out << "fake                 /dev/pts      " << major(st.st_rdev) << " 0-1048575 " << type
          << "\n";
    out.close();
    SetTtyDriversList((config_.dir() / "drivers").c_str());
  }
  ~DriversList() { SetTtyDriversList(nullptr); }

 private:
  test::TempConfig config_;
};

TEST(CommDevice, APortThatReadsBackOtherThanSetIsRefused) {
  struct Case {
    BYTE size, parity;
    bool asSerialPort;
  } cases[] = {
      {8, NOPARITY, true},     // what a pseudo-terminal reports anyway
      {7, NOPARITY, false},    // it keeps 8 data bits
      {8, EVENPARITY, false},  // and drops the parity
      {7, ODDPARITY, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " data bits, parity " + std::to_string(c.parity));
    for (bool serial : {true, false}) {
      SCOPED_TRACE(serial ? "taken for a serial port" : "known as a pseudo-terminal");
      test::PtyPair pty;
      DriversList list(pty, serial ? "serial" : "pty:slave");
      HANDLE port = Open(pty.path());
      ASSERT_NE(port, INVALID_HANDLE_VALUE);
      DCB dcb{};
      ASSERT_TRUE(GetCommState(port, &dcb));
      dcb.BaudRate = 4800;
      dcb.ByteSize = c.size;
      dcb.Parity = c.parity;
      const bool accepted = SetCommState(port, &dcb) != FALSE;
      EXPECT_EQ(accepted, !serial || c.asSerialPort);
      termios line{};
      ASSERT_EQ(tcgetattr(pty.master(), &line), 0);
      // Refused: the line is as it was before the call.
      EXPECT_EQ(cfgetospeed(&line), accepted ? speed_t{B4800} : speed_t{B38400});
      CloseHandle(port);
    }
  }
}

TEST(CommDevice, OnlyTerminalDevicesTheKernelListsAreOpened) {
  test::PtyPair pty;
  {
    DriversList unlisted(pty, "");
    EXPECT_EQ(Open(pty.path()), INVALID_HANDLE_VALUE);
  }
  {
    DriversList console(pty, "console");
    EXPECT_EQ(Open(pty.path()), INVALID_HANDLE_VALUE);
  }
  HANDLE port = Open(pty.path());
  EXPECT_NE(port, INVALID_HANDLE_VALUE);
  CloseHandle(port);

  // The pseudo-terminal's master, by the one name it has.
  const std::string master = "/proc/self/fd/" + std::to_string(pty.master());
  for (const std::string& name : {master, std::string("/dev/ptmx"), std::string("/dev/tty"),
                                  std::string("/dev/null"), std::string("/dev/zero")}) {
    EXPECT_EQ(Open(name), INVALID_HANDLE_VALUE) << name;
  }
}

// Not even opened once to be looked at: opening /dev/ptmx makes a new terminal,
// /dev/tty is the controlling one, and other devices may act on an open. Each is
// watched through a node of its own, so that nobody else's opens are seen.
TEST(CommDevice, DevicesThatAreNoPortsAreNeverOpened) {
  test::TempConfig config;
  struct Node {
    const char* name;
    unsigned devMajor, devMinor;
  } nodes[] = {{"null", 1, 3}, {"zero", 1, 5}, {"ptmx", 5, 2}, {"tty", 5, 0}, {"tty0", 4, 0}};
  const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watcher, 0);
  for (const Node& n : nodes) {
    const fs::path path = config.dir() / n.name;
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(n.devMajor, n.devMinor)) != 0) {
      ::close(watcher);
      GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
    }
    ASSERT_GE(::inotify_add_watch(watcher, path.c_str(), IN_OPEN), 0);
  }
  char events[4096];
  // The watch itself sees an open.
  const int probe = ::open((config.dir() / "null").c_str(), O_RDONLY | O_CLOEXEC);
  if (probe < 0) {
    ::close(watcher);
    GTEST_SKIP() << "device nodes cannot be opened here (nodev)";
  }
  ::close(probe);
  ASSERT_GT(::read(watcher, events, sizeof events), 0);

  for (const Node& n : nodes) {
    EXPECT_EQ(Open((config.dir() / n.name).string()), INVALID_HANDLE_VALUE) << n.name;
  }
  EXPECT_LT(::read(watcher, events, sizeof events), 0) << "a device was opened";
  ::close(watcher);
}

}  // namespace
}  // namespace tevra::win
