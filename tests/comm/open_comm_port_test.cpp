// OpenCommPort on real pseudo-terminals: the line it sets up, and each failure with
// its message, its order of message and close, and nothing left open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "comm/master_io.h"
#include "platform/comm/comm_seams.h"
#include "support/port_map.h"
#include "support/pty_pair.h"
#include "support/recorded_boxes.h"
#include "support/temp_config.h"
#include "transfer/transfer.h"

namespace tevra {
namespace {

using namespace std::chrono_literals;
using namespace win;

// Texts of the three failure messages, compared exactly with what the recorded boxes show: kNoPort
// when the port cannot be opened, kNoQueues when queue setup fails, kBadLine when the line
// settings are refused.
const std::string kNoPort = "无法创建通讯口!";
const std::string kNoQueues = "无法创建缓冲区!";
const std::string kBadLine = "无法设置通讯参数!";

// Share mode 0 with OPEN_EXISTING fails while another handle holds the port, and the tests use
// that failure to tell whether a port is still held.
HANDLE OpenDirect(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

// True only when an exclusive open succeeds; the handle is closed at once, so the check itself
// holds nothing.
bool Openable(const std::string& path) {
  HANDLE h = OpenDirect(path);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// Speed and stop bits are read back on the master. Data bits and parity come from
// GetRequestedLine, because a pseudo-terminal may report other values than were asked. In the
// traced cases, "  +4800 baud" still gives 4800. "even", "ODD" and "" give no parity, and "2 ", ""
// and "two" give one stop bit. 264 = 256 + 8 gives CS8, and 4294976896 = 4294967296 + 9600 gives
// 9600.
TEST(OpenCommPort, SetsTheLineFromTheSettingTexts) {
  struct Case {
    const char *baud, *bytes, *parity, *stop;
    speed_t code;
    tcflag_t csize, parityFlags;
    bool twoStop;
  } cases[] = {
      {"9600", "8", "None", "1", B9600, CS8, 0, false},  // the defaults
      {"19200", "7", "Even", "2", B19200, CS7, PARENB, true},
      {"115200", "8", "Odd", "1", B115200, CS8, PARENB | PARODD, false},
      {"  +4800 baud", "7", "even", "2 ", B4800, CS7, 0, false},  // case and blanks count
      {"1200", "264", "ODD", "", B1200, CS8, 0, false},           // 264 keeps its low 8 bits
      {"4294976896", "8", "", "two", B9600, CS8, 0, false},       // 2^32 + 9600 wraps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.baud) + "/" + c.bytes + "/" + c.parity + "/" + c.stop);
    test::RecordedBoxes boxes;
    test::PtyPair pty;
    CommSettings settings;
    settings.m_strPort = pty.path();
    settings.m_strBaudRate = c.baud;
    settings.m_strByteSize = c.bytes;
    settings.m_strParity = c.parity;
    settings.m_strStopBits = c.stop;
    HANDLE port = OpenCommPort(settings);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(boxes.Texts().empty());

    termios line{};
    ASSERT_EQ(tcgetattr(pty.master(), &line), 0);
    EXPECT_EQ(cfgetospeed(&line), c.code);
    EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStop);
    RequestedLine asked;
    ASSERT_TRUE(GetRequestedLine(port, &asked));
    EXPECT_EQ(asked.cflag & CSIZE, c.csize);
    // CMSPAR is in the mask, so mark or space parity would fail every case.
    EXPECT_EQ(asked.cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
    CloseHandle(port);
  }
}

// Whatever the terminal had: software flow control on sending only when the session
// asks for it, never on receiving; hardware flow control as the device had it.
TEST(OpenCommPort, SoftwareFlowControlIsTheSessionsHardwareTheDevices) {
  // The master first gets IXON and IXOFF, and CRTSCTS in one pass only, so the checks show which
  // flags OpenCommPort overrides and which it keeps.
  for (bool rtscts : {false, true}) {
    test::PtyPair pty;
    termios inherited{};
    tcgetattr(pty.master(), &inherited);
    inherited.c_iflag |= IXON | IXOFF;
    if (rtscts) inherited.c_cflag |= CRTSCTS;
    else inherited.c_cflag &= ~CRTSCTS;
    ASSERT_EQ(tcsetattr(pty.master(), TCSANOW, &inherited), 0);
    for (XonXoff xonXoff : {XonXoff::kOff, XonXoff::kOnSending}) {
      SCOPED_TRACE(std::string(rtscts ? "RTS/CTS, " : "") +
                   (xonXoff == XonXoff::kOff ? "off" : "on sending"));
      CommSettings settings;
      settings.m_strPort = pty.path();
      HANDLE port = OpenCommPort(settings, xonXoff);
      ASSERT_NE(port, INVALID_HANDLE_VALUE);
      termios line{};
      tcgetattr(pty.master(), &line);
      EXPECT_EQ((line.c_iflag & IXON) != 0, xonXoff == XonXoff::kOnSending);
      EXPECT_FALSE(line.c_iflag & IXOFF);
      EXPECT_EQ(line.c_cc[VSTART], 0x11);
      EXPECT_EQ(line.c_cc[VSTOP], 0x13);
      EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, rtscts);
      CloseHandle(port);
    }
  }
}

// A driver that sets other data bits or parity than asked and says nothing: the
// session would garble every byte, so it does not start. (A pseudo-terminal does just
// that; listed as a serial port, it is held to what a serial port must do.)
TEST(OpenCommPort, ALineThatReadsBackOtherwiseIsRefused) {
  // The drivers file uses the /proc/tty/drivers layout (name, device prefix, major, minor range,
  // type) with this pseudo-terminal's major, so OpenCommPort treats the terminal as a serial port
  // and checks the line it reads back.
  test::TempConfig config;
  test::PtyPair pty;
  struct stat st {};
  ASSERT_EQ(::stat(pty.path().c_str(), &st), 0);
  std::ofstream(config.dir() / "drivers")
      << "serial               /dev/pts      " << major(st.st_rdev) << " 0-1048575 serial\n";
  SetTtyDriversList((config.dir() / "drivers").c_str());
  for (const char* bytes : {"8", "7"}) {
    test::RecordedBoxes boxes;
    CommSettings settings;
    settings.m_strPort = pty.path();
    settings.m_strByteSize = bytes;
    HANDLE port = OpenCommPort(settings);
    // The pseudo-terminal reads back 8 data bits, so asking for 8 passes and asking for 7 is
    // refused.
    if (bytes == std::string("8")) {
      EXPECT_NE(port, INVALID_HANDLE_VALUE);
      EXPECT_TRUE(boxes.Texts().empty());
      CloseHandle(port);
    } else {
      EXPECT_EQ(port, INVALID_HANDLE_VALUE);
      EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kBadLine});
    }
  }
  // Resetting to nullptr stops later tests from seeing pseudo-terminals as serial ports; Openable
  // then shows that the refused open released the port.
  SetTtyDriversList(nullptr);
  EXPECT_TRUE(Openable(pty.path()));
}

// With 32-bit milliseconds, 4294968 * 1000 = 4294968000 and 4294968000 - 4294967296 = 704, which
// gives the 600 ms lower bound.
TEST(OpenCommPort, ReadTimeoutIsSecondsTimesThousandIn32Bits) {
  // 1 s, and 4294968 s whose milliseconds wrap to 704.
  for (std::int32_t seconds : {1, 4294968}) {
    SCOPED_TRACE(seconds);
    test::PtyPair pty;
    CommSettings settings;
    settings.m_strPort = pty.path();
    settings.m_nTimeout = seconds;
    HANDLE port = OpenCommPort(settings);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    unsigned char c = 0;
    // n starts at 7, so reading 0 afterwards shows that ReadFile reported no byte instead of
    // leaving n alone.
    DWORD n = 7;
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ReadFile(port, &c, 1, &n, nullptr));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(n, 0u);
    EXPECT_GE(took, seconds == 1 ? 900ms : 600ms);
    EXPECT_LT(took, 10s);
    CloseHandle(port);
  }
}

TEST(OpenCommPort, ZeroTimeoutWaitsForTheByte) {
  test::PtyPair pty;
  CommSettings settings;
  settings.m_strPort = pty.path();
  settings.m_nTimeout = 0;
  HANDLE port = OpenCommPort(settings);
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  // The read runs on its own thread because it blocks. Not finishing within 1.5 s shows it waits,
  // and the byte written on the master then ends it.
  auto read = std::async(std::launch::async, [port] {
    unsigned char c = 0;
    DWORD n = 0;
    return ReadFile(port, &c, 1, &n, nullptr) && n == 1 && c == '7';
  });
  EXPECT_NE(read.wait_for(1500ms), std::future_status::ready);
  ASSERT_TRUE(test::WriteMaster(pty.master(), "7"));
  ASSERT_EQ(read.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(read.get());
  CloseHandle(port);
}

TEST(OpenCommPort, BadInputGetsItsMessageAndLeavesNothingOpen) {
  test::TempConfig config;
  test::PtyPair pty;
  const auto dir = config.dir();
  std::ofstream(dir / "file") << "text";
  // COM8 resolves to a path with no device behind it, so the name maps but the open fails.
  test::MapPort("COM8", "/dev/tevra-no-such-port");  // a device that is not there

  struct Case {
    const char* what;
    std::string port, baud, bytes;
    const std::string& message;
  } cases[] = {
      {"missing path", (dir / "ttyNone").string(), "9600", "8", kNoPort},
      {"regular file", (dir / "file").string(), "9600", "8", kNoPort},
      {"directory", dir.string(), "9600", "8", kNoPort},
      {"not a port name", "LPT1", "9600", "8", kNoPort},
      {"empty port", "", "9600", "8", kNoPort},
      {"mapped to nothing", "COM8", "9600", "8", kNoPort},
      {"baud 0", pty.path(), "0", "8", kBadLine},
      {"baud letters", pty.path(), "fast", "8", kBadLine},
      {"baud empty", pty.path(), "", "8", kBadLine},
      {"data bits 0", pty.path(), "9600", "0", kBadLine},
      {"data bits 300", pty.path(), "9600", "300", kBadLine},
      {"data bits 4", pty.path(), "9600", "4", kBadLine},
  };
  // Port cases end in kNoPort and value cases in kBadLine. Unlike 264 in the first test, 300
  // leaves 44 in its low 8 bits, and neither 44 nor 4 is a valid size.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::RecordedBoxes boxes;
    CommSettings settings;
    settings.m_strPort = c.port;
    settings.m_strBaudRate = c.baud;
    settings.m_strByteSize = c.bytes;
    // Counted after RecordedBoxes is set up, so only descriptors left by the failed open can
    // change the count.
    const int before = test::OpenDescriptorCount();
    EXPECT_EQ(OpenCommPort(settings), INVALID_HANDLE_VALUE);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.message);
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK);
    EXPECT_EQ(test::OpenDescriptorCount(), before);
    // In the value cases the port had been opened; this shows it was closed again.
    EXPECT_TRUE(Openable(pty.path()));
  }
}

TEST(OpenCommPort, PortHeldWhileTheMessageIsUpThenClosed) {
  struct Case {
    const char* what;
    bool failQueues;
    const char* baud;
    const std::string& message;
  } cases[] = {{"queues refused", true, "9600", kNoQueues}, {"line refused", false, "0", kBadLine}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::PtyPair pty;
    test::RecordedBoxes boxes;
    // Hold keeps the box up until Release, so the open runs on another thread and the port can be
    // checked between the message and its confirmation.
    boxes.Hold();
    SetSetupCommFailure(c.failQueues);
    CommSettings settings;
    settings.m_strPort = pty.path();
    settings.m_strBaudRate = c.baud;
    auto open = std::async(std::launch::async, [&] { return OpenCommPort(settings); });
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
    EXPECT_FALSE(Openable(pty.path()));  // still held while the box is up
    boxes.Release();
    EXPECT_EQ(open.get(), INVALID_HANDLE_VALUE);
    // Cleared so that later cases and tests get a working queue setup.
    SetSetupCommFailure(false);
    EXPECT_TRUE(Openable(pty.path()));  // and free once it was confirmed
  }
}

// Runs `body` in a child process; true when it exited with 0.
template <typename F>
bool InChild(F body) {
  // The child leaves through _exit, so it runs none of the exit handlers or destructors copied
  // from the test process.
  pid_t child = fork();
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST(OpenCommPort, PortHeldByAnotherProcess) {
  test::PtyPair pty;
  // The ready pipe tells the parent whether the child's exclusive open worked. The done pipe keeps
  // the child, and its handle, alive until the parent has tried its own open.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    HANDLE h = OpenDirect(pty.path());
    char b = h != INVALID_HANDLE_VALUE ? 'y' : 'n';
    (void)!write(ready[1], &b, 1);
    (void)!read(done[0], &b, 1);
    _exit(0);
  }
  char b = 0;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  ASSERT_EQ(b, 'y');

  test::RecordedBoxes boxes;
  CommSettings settings;
  settings.m_strPort = pty.path();
  EXPECT_EQ(OpenCommPort(settings), INVALID_HANDLE_VALUE);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kNoPort});

  ASSERT_EQ(write(done[1], "x", 1), 1);
  // The child's handle closes when the child exits, so the port can be opened again only after
  // waitpid.
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(Openable(pty.path()));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(OpenCommPort, NoRightToThePort) {
  test::PtyPair pty;
  EXPECT_TRUE(InChild([&] {
    // Root would pass the permission check, so the child drops its group and then its user; setgid
    // is refused once root is given up. Otherwise it removes all rights on the device file.
    if (getuid() == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) return false;
    } else if (chmod(pty.path().c_str(), 0) != 0) {
      return false;
    }
    test::RecordedBoxes boxes;
    CommSettings settings;
    settings.m_strPort = pty.path();
    return OpenCommPort(settings) == INVALID_HANDLE_VALUE &&
           boxes.Texts() == std::vector<std::string>{kNoPort};
  }));
}

}  // namespace
}  // namespace tevra
