// The serial layer on real pseudo-terminals, one thread: the test plays the instrument
// on the master side.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "comm/master_io.h"
#include "platform/comm/comm.h"
#include "platform/comm/comm_seams.h"
#include "support/pty_pair.h"

namespace tevra::win {
namespace {

using namespace std::chrono_literals;

// Share mode 0, as in every open here; OnlyOneHolderAtATime relies on a second open being refused.
HANDLE Open(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

// The line as the kernel has it, read from the master side. It uses EXPECT rather than ASSERT
// because gtest's fatal assertions only work in functions that return void.
termios LineOf(const test::PtyPair& pty) {
  termios t{};
  EXPECT_EQ(tcgetattr(pty.master(), &t), 0);
  return t;
}

class CommLine : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = Open(pty_.path());
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
  }
  // Only the third COMMTIMEOUTS field, the total read constant, is set, so a read ends after ms
  // milliseconds at most. With 0, every field is zero and a read waits for data.
  void SetReadTimeout(DWORD ms) {
    COMMTIMEOUTS t{0, 0, ms, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port_, &t));
  }
  DCB State() {
    DCB dcb{};
    EXPECT_TRUE(GetCommState(port_, &dcb));
    return dcb;
  }

  test::PtyPair pty_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

TEST_F(CommLine, LineParametersReachTheKernel) {
  // Each row pairs DCB values with the termios bits they should become. The last row's 1.5 stop
  // bits with 5 data bits is accepted, while RefusedParametersChangeNothing refuses 1.5 stop bits
  // with 7.
  struct Case {
    DWORD baud;
    BYTE size, parity, stop;
    speed_t code;
    tcflag_t csize, parityFlags;
  } cases[] = {
      {9600, 8, NOPARITY, ONESTOPBIT, B9600, CS8, 0},
      {19200, 7, EVENPARITY, TWOSTOPBITS, B19200, CS7, PARENB},
      {115200, 7, ODDPARITY, ONESTOPBIT, B115200, CS7, PARENB | PARODD},
      {1200, 6, MARKPARITY, TWOSTOPBITS, B1200, CS6, PARENB | PARODD | CMSPAR},
      {2400, 5, SPACEPARITY, ONE5STOPBITS, B2400, CS5, PARENB | CMSPAR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    DCB dcb = State();
    dcb.BaudRate = c.baud;
    dcb.ByteSize = c.size;
    dcb.Parity = c.parity;
    dcb.StopBits = c.stop;
    ASSERT_TRUE(SetCommState(port_, &dcb));

    termios line = LineOf(pty_);  // what the line really has: rate and stop bits
    EXPECT_EQ(cfgetospeed(&line), c.code);
    EXPECT_EQ(cfgetispeed(&line), c.code);
    // CSTOPB is set for both two and one-and-a-half stop bits.
    EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.stop != ONESTOPBIT);

    RequestedLine asked;  // a pty forces 8N, so size and parity are checked as asked
    ASSERT_TRUE(GetRequestedLine(port_, &asked));
    EXPECT_EQ(asked.cflag & CSIZE, c.csize);
    EXPECT_EQ(asked.cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
    // ospeed holds the rate as a plain number, not as a B-constant.
    EXPECT_EQ(asked.ospeed, c.baud);

    DCB back = State();
    EXPECT_EQ(back.BaudRate, c.baud);
    // With the 8 data bits a pty reports, CSTOPB reads back as two stop bits.
    if (c.stop != ONE5STOPBITS) {
      EXPECT_EQ(back.StopBits, c.stop);
    }
  }
}

TEST_F(CommLine, AnyBaudRateThroughOtherSpeed) {
  DCB dcb = State();
  dcb.BaudRate = 12345;
  ASSERT_TRUE(SetCommState(port_, &dcb));
  // 12345 has no B-constant, yet it reads back exactly.
  EXPECT_EQ(State().BaudRate, 12345u);
  RequestedLine asked;
  GetRequestedLine(port_, &asked);
  EXPECT_EQ(asked.cflag & CBAUD, tcflag_t{0010000});  // BOTHER
}

TEST_F(CommLine, FlowControlFieldsRoundTrip) {
  DCB dcb = State();
  dcb.fOutX = 1;
  dcb.fInX = 1;
  dcb.fOutxCtsFlow = 1;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  // fOutX maps to IXON, fInX to IXOFF and fOutxCtsFlow to CRTSCTS; the XON and XOFF characters map
  // to VSTART and VSTOP.
  ASSERT_TRUE(SetCommState(port_, &dcb));
  termios line = LineOf(pty_);
  EXPECT_TRUE(line.c_iflag & IXON);
  EXPECT_TRUE(line.c_iflag & IXOFF);
  EXPECT_TRUE(line.c_cflag & CRTSCTS);
  EXPECT_EQ(line.c_cc[VSTART], 0x11);
  EXPECT_EQ(line.c_cc[VSTOP], 0x13);

  dcb.fOutX = dcb.fInX = dcb.fOutxCtsFlow = 0;
  // With CTS flow off, RTS that is merely enabled does not keep CRTSCTS on.
  dcb.fRtsControl = 1;
  ASSERT_TRUE(SetCommState(port_, &dcb));
  DCB back = State();
  EXPECT_EQ(back.fOutX, 0u);
  EXPECT_EQ(back.fInX, 0u);
  EXPECT_EQ(back.fOutxCtsFlow, 0u);
  EXPECT_FALSE(LineOf(pty_).c_cflag & CRTSCTS);
}

TEST_F(CommLine, RefusedParametersChangeNothing) {
  // This state differs from the one the port opens with, so anything a refused call let through
  // would show as a change.
  DCB good = State();
  good.BaudRate = 4800;
  good.ByteSize = 7;
  good.Parity = EVENPARITY;
  good.StopBits = TWOSTOPBITS;
  ASSERT_TRUE(SetCommState(port_, &good));
  const termios before = LineOf(pty_);
  RequestedLine askedBefore;
  GetRequestedLine(port_, &askedBefore);

  struct Case {
    const char* what;
    void (*spoil)(DCB&);
  } cases[] = {
      {"baud 0", [](DCB& d) { d.BaudRate = 0; }},
      {"4 data bits", [](DCB& d) { d.ByteSize = 4; }},
      {"9 data bits", [](DCB& d) { d.ByteSize = 9; }},
      {"0 data bits", [](DCB& d) { d.ByteSize = 0; }},
      {"parity code 5", [](DCB& d) { d.Parity = 5; }},
      {"stop code 3", [](DCB& d) { d.StopBits = 3; }},
      {"1.5 stop bits with 7 data bits", [](DCB& d) { d.StopBits = ONE5STOPBITS; }},
  };
  // Each bad DCB differs from the good one in the rate and in one spoiled field. The spoiled
  // fields are data bits outside 5 to 8, a parity code above SPACEPARITY, a stop code above
  // TWOSTOPBITS, and 1.5 stop bits with 7 data bits.
  for (const auto& c : cases) {
    DCB bad = good;
    bad.BaudRate = 38400;  // would show if anything got through
    c.spoil(bad);
    EXPECT_FALSE(SetCommState(port_, &bad)) << c.what;
    // Both the kernel's line and the requested line are compared, because a pty ignores size and
    // parity.
    termios after = LineOf(pty_);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before)) << c.what;
    EXPECT_EQ(after.c_cflag, before.c_cflag) << c.what;
    RequestedLine asked;
    GetRequestedLine(port_, &asked);
    EXPECT_EQ(asked.cflag, askedBefore.cflag) << c.what;
    EXPECT_EQ(asked.ospeed, askedBefore.ospeed) << c.what;
  }
}

TEST_F(CommLine, RawBinaryBothWaysXonAndXoffIncluded) {
  // Every byte value, the flow characters among them: a port starts without the
  // software flow control that Linux gives every terminal, so they are data.
  std::string data;
  for (int b = 0; b < 256; ++b) data.push_back(static_cast<char>(b));
  data += "\x13 after XOFF, \x11 after XON";

  ASSERT_TRUE(test::WriteMaster(pty_.master(), data));
  SetReadTimeout(5000);
  std::string got(data.size(), '\0');
  DWORD n = 0;
  // A single read takes the whole string: with the 5-second total time-out it returns once all of
  // it is in, or with what came.
  ASSERT_TRUE(ReadFile(port_, got.data(), static_cast<DWORD>(got.size()), &n, nullptr));
  EXPECT_EQ(n, data.size());
  EXPECT_EQ(got, data);

  ASSERT_TRUE(WriteFile(port_, data.data(), static_cast<DWORD>(data.size()), &n, nullptr));
  EXPECT_EQ(n, data.size());
  EXPECT_EQ(test::ReadMaster(pty_.master(), data.size()), data);

  const DCB dcb = State();
  // The DCB agrees that the port opened without software flow control.
  EXPECT_EQ(dcb.fOutX, 0u);
  EXPECT_EQ(dcb.fInX, 0u);
}

TEST_F(CommLine, OneByteReadsServeEveryByteInOrder) {
  // Line endings pass through unchanged, one byte per read.
  const std::string data = "A1\r\nB2\r\n\x1a";
  ASSERT_TRUE(test::WriteMaster(pty_.master(), data));
  SetReadTimeout(5000);
  std::string got;
  for (std::size_t i = 0; i < data.size(); ++i) {
    unsigned char c = 0;
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(port_, &c, 1, &n, nullptr));
    ASSERT_EQ(n, 1u);
    got.push_back(static_cast<char>(c));
  }
  EXPECT_EQ(got, data);
}

TEST_F(CommLine, ReadTimeoutGivesCountZero) {
  SetReadTimeout(1000);
  unsigned char c = 0;
  // n starts at 99 so that the test sees the time-out write 0 rather than leave n alone.
  DWORD n = 99;
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(ReadFile(port_, &c, 1, &n, nullptr));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(n, 0u);
  // 900 ms rather than 1000 allows for clock slack; the upper bound catches a read that waited for
  // data instead of timing out.
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 10s);
}

TEST_F(CommLine, HangUpIsAFailureNotACount) {
  // With every time-out zero a read waits for data, so only the hang-up can end it.
  SetReadTimeout(0);
  ASSERT_TRUE(test::WriteMaster(pty_.master(), "z"));
  pty_.CloseMaster();
  unsigned char c = 0;
  DWORD n = 0;
  // What the line delivered before it went down may still be read; then the hang-up.
  if (ReadFile(port_, &c, 1, &n, nullptr)) {
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(c, 'z');
    // Once the byte is taken, the next read must fail rather than return a count of zero.
    EXPECT_FALSE(ReadFile(port_, &c, 1, &n, nullptr));
  }
  EXPECT_FALSE(WriteFile(port_, "x", 1, &n, nullptr));
  EXPECT_TRUE(CloseHandle(port_));  // and closing does not hang
  port_ = INVALID_HANDLE_VALUE;
}

TEST_F(CommLine, WrittenBytesSurviveTheClose) {
  std::string data(3000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  DWORD n = 0;
  // 3000 one-byte writes of an a-to-z pattern, followed at once by the close; every byte must
  // still reach the master.
  for (char c : data) ASSERT_TRUE(WriteFile(port_, &c, 1, &n, nullptr));
  ASSERT_TRUE(CloseHandle(port_));
  port_ = INVALID_HANDLE_VALUE;
  EXPECT_EQ(test::ReadMaster(pty_.master(), data.size()), data);
}

TEST_F(CommLine, ThePortsOwnSettingsComeBackAtClose) {
  // The fixture's port is closed first, so that the master can set the line to cooked mode at 2400
  // baud before the next open.
  CloseHandle(port_);
  termios cooked = LineOf(pty_);
  cooked.c_lflag |= ICANON | ECHO;
  cooked.c_iflag |= IXON | IXOFF;
  cfsetospeed(&cooked, B2400);
  cfsetispeed(&cooked, B2400);
  ASSERT_EQ(tcsetattr(pty_.master(), TCSANOW, &cooked), 0);

  port_ = Open(pty_.path());
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  // The open switches the line to raw: no canonical mode, echo, output processing, CR translation
  // or software flow control.
  termios raw = LineOf(pty_);
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
  EXPECT_FALSE(raw.c_oflag & OPOST);
  EXPECT_FALSE(raw.c_iflag & ICRNL);
  EXPECT_FALSE(raw.c_iflag & (IXON | IXOFF));
  DCB dcb = State();
  dcb.BaudRate = 9600;
  // This change is made while the port is open, so the restore at close must undo it too.
  ASSERT_TRUE(SetCommState(port_, &dcb));

  CloseHandle(port_);
  port_ = INVALID_HANDLE_VALUE;
  termios restored = LineOf(pty_);
  EXPECT_TRUE(restored.c_lflag & ICANON);
  EXPECT_TRUE(restored.c_lflag & ECHO);
  EXPECT_EQ(restored.c_iflag & (IXON | IXOFF), tcflag_t{IXON | IXOFF});
  EXPECT_EQ(cfgetospeed(&restored), speed_t{B2400});
}

TEST_F(CommLine, OnlyOneHolderAtATime) {
  EXPECT_EQ(Open(pty_.path()), INVALID_HANDLE_VALUE);

  // Another process cannot have it either.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit status, 0 when its open was refused. _exit skips the exit
  // handlers it shares with the parent.
  if (child == 0) _exit(Open(pty_.path()) == INVALID_HANDLE_VALUE ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  CloseHandle(port_);
  // Once the holder closes it, the port can be opened again.
  port_ = Open(pty_.path());
  EXPECT_NE(port_, INVALID_HANDLE_VALUE);
}

TEST(CommOpen, RefusesWhatIsNotATerminal) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tevra-comm-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "file") << "not a port";
  // Comparing the descriptor count before and after shows that failed opens leave nothing open.
  const int before = test::OpenDescriptorCount();
  // The names tried are a regular file, a directory, a missing path, a device that is no terminal,
  // two Windows device names and an empty name.
  for (const std::string& name :
       {(dir / "file").string(), dir.string(), (dir / "missing").string(), std::string("/dev/null"),
        std::string("LPT1"), std::string(""), std::string("COM0")}) {
    EXPECT_EQ(Open(name), INVALID_HANDLE_VALUE) << name;
  }
  EXPECT_EQ(test::OpenDescriptorCount(), before);
  // A null name is refused too.
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  std::filesystem::remove_all(dir);
}

TEST(CommOpen, SetupCommSeamAndQueueSize) {
  test::PtyPair pty;
  HANDLE port = Open(pty.path());
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  // The seam makes SetupComm fail on demand; with the seam off again, the same call succeeds.
  SetSetupCommFailure(true);
  EXPECT_FALSE(SetupComm(port, 128, 128));
  SetSetupCommFailure(false);
  ASSERT_TRUE(SetupComm(port, 128, 128));

  // More than the read-ahead buffer holds arrives at once; every byte comes through.
  std::string data(10000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('0' + i % 10);
  ASSERT_TRUE(test::WriteMaster(pty.master(), data));
  COMMTIMEOUTS t{0, 0, 5000, 0, 0};
  SetCommTimeouts(port, &t);
  std::string got(data.size(), '\0');
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(port, got.data(), static_cast<DWORD>(got.size()), &n, nullptr));
  // Comparing the first n bytes with the whole data also checks that n is the full 10000.
  EXPECT_EQ(got.substr(0, n), data);
  CloseHandle(port);
}

TEST(CommOpen, UnusableHandlesFail) {
  DCB dcb{};
  DWORD n = 0;
  char c = 0;
  // On both INVALID_HANDLE_VALUE and a null handle every call fails.
  for (HANDLE h : {INVALID_HANDLE_VALUE, HANDLE{nullptr}}) {
    EXPECT_FALSE(SetupComm(h, 1, 1));
    EXPECT_FALSE(GetCommState(h, &dcb));
    EXPECT_FALSE(SetCommState(h, &dcb));
    EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
    EXPECT_FALSE(WriteFile(h, &c, 1, &n, nullptr));
    EXPECT_FALSE(EscapeCommFunction(h, SETXON));
    EXPECT_FALSE(CloseHandle(h));
    CancelCommIo(h);  // harmless
  }
}

}  // namespace
}  // namespace tevra::win
