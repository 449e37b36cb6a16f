// tevra-station as the instrument for the program's own transfer workers, reached by
// a COM name through the port map, as a user would try it.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "station_process.h"
#include "support/recorded_boxes.h"
#include "support/temp_config.h"
#include "support/wait_until.h"
#include "transfer/memory_pane.h"
#include "transfer/transfer.h"
#include "transfer/worker_lifetime.h"

namespace tevra::test {
namespace {

using namespace std::string_literals;

// Binary mode keeps the CR and high bytes of kFile exactly as written.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Binary mode returns every byte unchanged, which the byte-for-byte checks below depend on.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only port, timeout and delay are set; every other field keeps CommSettings' defaults.
CommSettings SettingsFor(const std::string& port) {
  CommSettings settings;
  settings.m_strPort = port;
  settings.m_nTimeout = 5;
  settings.m_nDelay = 0;
  return settings;
}

// The name becomes the test name suffix, lineEnd goes to --line-end, and paced adds --baud 9600.
// The pane field is the text expected after the download.
struct SendCase {
  const char* name;
  const char* lineEnd;
  bool paced;
  std::string pane;
};

// The file's lines end in LF or CR LF; the station puts its own line ends on them.
const std::string kFile = "P1,100.000,200.000\nP2,\xD6\xD0\xCE\xC4\r\n\nP4";

// Every case but "lf" expects the same pane text: each line, the empty one included, ends in CR
// LF, and P4 gains one. With "lf" the pane stays empty.
const SendCase kSend[] = {
    {"CrLf", "crlf", false, "P1,100.000,200.000\r\nP2,\xD6\xD0\xCE\xC4\r\n\r\nP4\r\n"},
    {"LfCr", "lfcr", false, "P1,100.000,200.000\r\nP2,\xD6\xD0\xCE\xC4\r\n\r\nP4\r\n"},
    {"Cr", "cr", false, "P1,100.000,200.000\r\nP2,\xD6\xD0\xCE\xC4\r\n\r\nP4\r\n"},
    {"LfNeverEndsALine", "lf", false, ""},
    {"PacedAt9600Baud", "crlf", true, "P1,100.000,200.000\r\nP2,\xD6\xD0\xCE\xC4\r\n\r\nP4\r\n"},
};

class StationSend : public ::testing::TestWithParam<SendCase> {};

// The station registers itself in the port map as COM7; the download starts only once that entry
// equals the printed path, because OnCommDownload reaches the device by COM name through that map.
TEST_P(StationSend, DownloadReceivesTheFileAsLines) {
  const SendCase& c = GetParam();
  TempConfig config;
  RecordedBoxes boxes;
  EventLog log;
  MemoryPane pane(log);
  WriteFile(config.dir() / "points.txt", kFile);

  std::vector<std::string> args = {"--com",      "7",
                                   "send",       (config.dir() / "points.txt").string(),
                                   "--line-end", c.lineEnd,
                                   "--end-mark", "--now"};
  if (c.paced) args.insert(args.end(), {"--baud", "9600"});
  StationProcess station(args);
  const std::string path = station.Path();
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(WaitUntil([&] { return PortMapValue(7) == path; }));

  OnCommDownload(pane, SettingsFor("COM7"));
  // Transfers run on workers, so the pane is checked only after the live count reaches zero.
  ASSERT_TRUE(WaitUntil([] { return LiveTransferCount() == 0; }, std::chrono::seconds(20)));
  EXPECT_EQ(pane.Text(), c.pane);
  // Ended by the end mark: the prompt was the only box.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"请先在微机上回车,然后在全站仪上回车!"});

  EXPECT_EQ(station.WaitForExit(), 0);
  // The entry is gone once the station has exited, so a stale COM7 cannot leak into the next case.
  EXPECT_EQ(PortMapValue(7), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Table, StationSend, ::testing::ValuesIn(kSend),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StationReceive, RecordsAnUploadByteForByte) {
  TempConfig config;
  RecordedBoxes boxes;
  EventLog log;
  MemoryPane pane(log);
  // The second argument is false here; what it controls is not shown in this file.
  pane.UserSetsText("P1,1.0\r\n\xD6\xD0\r\nP3", false);
  const auto out = config.dir() / "received.bin";

  StationProcess station({"--com", "3", "receive", out.string(), "--silence", "5"});
  const std::string path = station.Path();
  ASSERT_TRUE(WaitUntil([&] { return PortMapValue(3) == path; }));

  OnCommUpload(pane, SettingsFor("COM3"));
  ASSERT_TRUE(WaitUntil([] { return LiveTransferCount() == 0; }, std::chrono::seconds(20)));
  // The station stops once the PC has closed the port.
  EXPECT_EQ(station.WaitForExit(), 0);
  // Each CR LF in the pane arrives as CR CR LF, so "P1,1.0\r\n" becomes "P1,1.0\r\r\n". The
  // unterminated "P3" gets a trailing CR LF.
  EXPECT_EQ(ReadWholeFile(out), "P1,1.0\r\r\n\xD6\xD0\r\r\nP3\r\n");
  EXPECT_EQ(boxes.Texts(),
            (std::vector<std::string>{"请先在全站仪上回车,然后在微机上回车!", "通讯结束"}));
  EXPECT_EQ(PortMapValue(3), "<none>");
}

// Plays the PC by hand on the station's device.
int OpenRaw(const std::string& path) {
  // O_NOCTTY keeps the device from becoming this process's controlling terminal. cfmakeraw turns
  // off echo and line translation, so bytes pass unchanged both ways.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fd;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

// The loop polls 10 ms at a time and reads up to 64 bytes per pass. It stops at want bytes or when
// WaitUntil gives up, so the result can be shorter or longer than want.
std::string ReadFor(int fd, std::size_t want) {
  std::string got;
  WaitUntil([&] {
    char buffer[64];
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) > 0) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return got.size() >= want;
  });
  return got;
}

// There is no --com here, so there is no port map entry and the test opens the device itself.
// After three bytes the station sends XOFF (0x13) then XON (0x11). Of the eight bytes written,
// --count 6 keeps "abcdef".
TEST(StationReceive, XoffThenXonAndStopsAtTheCount) {
  TempConfig config;
  const auto out = config.dir() / "received.bin";
  StationProcess station(
      {"receive", out.string(), "--count", "6", "--xoff-after", "3", "--xon-after", "50"});
  const int fd = OpenRaw(station.Path());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "abc", 3), 3);
  EXPECT_EQ(ReadFor(fd, 2), "\x13\x11");
  ASSERT_EQ(::write(fd, "defgh", 5), 5);
  EXPECT_EQ(station.WaitForExit(), 0);
  EXPECT_EQ(ReadWholeFile(out), "abcdef");
  ::close(fd);
}

TEST(StationSend, WaitsForAPcThatIsLateAndCleansUpWhenStopped) {
  TempConfig config;
  WriteFile(config.dir() / "points.txt", "P1\n");
  StationProcess station({"--com", "2", "send", (config.dir() / "points.txt").string(), "--now"});
  const std::string path = station.Path();
  ASSERT_TRUE(WaitUntil([&] { return PortMapValue(2) == path; }));
  // Nobody has the port open yet: the station keeps waiting.
  EXPECT_EQ(station.WaitForExit(std::chrono::milliseconds(300)), -1);
  station.Signal(SIGTERM);
  // WaitForExit maps exit code 130 or death by signal 2 to 130. A plain death by SIGTERM (15)
  // would give 143.
  EXPECT_EQ(station.WaitForExit(), 130);
  EXPECT_EQ(PortMapValue(2), "<none>");
}

TEST(StationOptions, HelpAndBadArguments) {
  StationProcess help({"--help"});
  // Path() here returns the first output line, which for --help is the usage text.
  EXPECT_NE(help.Path().find("Usage: tevra-station"), std::string::npos);
  EXPECT_EQ(help.WaitForExit(), 0);
  StationProcess bad({"send", "x", "--line-end", "crcr"});
  EXPECT_EQ(bad.WaitForExit(), 2);
}

}  // namespace
}  // namespace tevra::test
