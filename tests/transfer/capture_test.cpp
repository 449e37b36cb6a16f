// The raw capture of downloads: the bytes and the report a download leaves, how
// captures are named and how many stay, what happens when they cannot be written, and
// the driver's error counts through the serial layer's seam.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/comm/comm_seams.h"
#include "support/pty_pair.h"
#include "support/temp_config.h"
#include "transfer/capture_folder.h"
#include "transfer/capture_report.h"
#include "transfer/download_capture.h"
#include "transfer/left_out_tally.h"
#include "transfer/line_assembly.h"
#include "transfer/sha256.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"
#include "transfer_rig.h"

namespace tevra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> Report(const fs::path& folder, const std::string& stem) {
  return ParseCaptureReport(ReadBytes(folder / (stem + ".txt")));
}

unsigned Mode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string HashOf(std::string_view bytes) {
  Sha256 hash;
  hash.Update(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return hash.HexDigest();
}

// Local time as a fixed zone, whatever the machine's: POSIX zone strings need no tzdata.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalZone() {
    if (hadOld_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

TEST(Sha256, KnownDigestsWhateverTheChunking) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{63}, std::size_t{64},
                                    std::size_t{65}, std::size_t{100'000}}) {
      Sha256 hash;
      const auto* bytes = reinterpret_cast<const unsigned char*>(c.input.data());
      for (std::size_t at = 0; at < c.input.size(); at += chunk)
        hash.Update(bytes + at, std::min(chunk, c.input.size() - at));
      EXPECT_EQ(hash.HexDigest(), c.digest) << c.input.size() << " bytes in chunks of " << chunk;
    }
  }
}

TEST(CaptureReport, TimesCarryTheLocalOffsetAndTextsStayAscii) {
  {
    LocalZone zone("CST-8");
    EXPECT_EQ(IsoLocalTime(0), "1970-01-01T08:00:00+08:00");
    EXPECT_EQ(CaptureStem(0, "/dev/pts/3"), "19700101-080000-_dev_pts_3");
  }
  {
    LocalZone zone("NST3:30");
    EXPECT_EQ(IsoLocalTime(0), "1969-12-31T20:30:00-03:30");
  }
  EXPECT_EQ(ReportValue("COM1"), "COM1");
  EXPECT_EQ(ReportValue("a\tb\\\n\xD6\xD0"), "a\\x09b\\\\\\x0a\\xd6\\xd0");

  CommSettings settings;
  settings.m_strBaudRate = "19200";
  settings.m_strByteSize = "7";
  settings.m_strParity = "Even";
  settings.m_strStopBits = "2";
  settings.m_strFlowControl = "None";
  EXPECT_EQ(LineSettingsText(settings), "19200 7E2 None");
  EXPECT_EQ(LineSettingsText(CommSettings{}), "9600 8N1 XonXoff");
}

// What the report counts as left out, against the real line assembly: every byte
// read is either in a line the pane shows, a line end, the end mark, or left out.
TEST(LeftOutTally, CountsWhatTheLineRulesAndThePaneLimitKeptOut) {
  struct Case {
    const char* name;
    std::string read;
    std::size_t paneLimit;  // the pane takes at most this many bytes
    std::uint64_t lines;
    std::uint64_t leftOut;
  };
  const Case cases[] = {
      {"CrLfAndEndMark", "P1\r\nP2\r\n\x1A", 100, 2, 0},
      {"CrAlone", "A\rB\r\x1A", 100, 2, 0},
      {"LfCr", "A\n\rB\n\r\x1A", 100, 2, 0},
      {"LfAloneJoinsTheLines", "P1\nP2\r\n\x1A", 100, 1, 1},
      {"EmptyLinesCrLf", "A\r\n\r\n\x1A", 100, 2, 0},
      {"LfBeforeAndAfterOneCr", "P1\n\r\n\x1A", 100, 1, 1},
      {"LfOnlyNeverMakesALine", "P1\nP2\n\x1A", 100, 0, 6},
      {"LeadingLfEndsThePreviousLine", "\nP1\r\n\x1A", 100, 1, 0},
      {"SecondLeadingLfIsLost", "\n\nP1\r\n\x1A", 100, 1, 1},
      {"UnfinishedLineAtTimeOut", "P1\r\nPART", 100, 1, 4},
      {"PaneFullRefusesTheRest", "P1\r\nP2\r\n\x1A", 6, 2, 2},
  };
  for (const Case& c : cases) {
    LineAssembly lines;
    LeftOutTally tally;
    std::string pane;
    bool endMark = false;
    for (const char ch : c.read) {
      const auto byte = static_cast<unsigned char>(ch);
      tally.Read(&byte, 1);
      const auto step = lines.Take(byte);
      if (step == LineAssembly::Step::kEndMark) {
        endMark = true;
        break;
      }
      if (step == LineAssembly::Step::kLine) {
        tally.Inserted(lines.line());
        pane += lines.line().substr(0, c.paneLimit - std::min(c.paneLimit, pane.size()));
      }
    }
    EXPECT_EQ(tally.Lines(), c.lines) << c.name;
    EXPECT_EQ(tally.LeftOut(endMark, pane.size()), c.leftOut) << c.name;
  }
}

TEST(CaptureFolder, NamesAreUniqueWithinASecondAndPrivate) {
  TempConfig config;
  const fs::path folder = CaptureFolder();
  EXPECT_EQ(folder, config.captureFolder());
  ASSERT_TRUE(MakeCaptureFolder(folder));
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_EQ(Mode(folder.parent_path()), 0700u);

  std::vector<std::string> stems;
  for (int i = 0; i < 3; ++i) {
    std::string stem;
    const int fd = CreateCaptureFile(folder, "20261215-142233-COM1", &stem);
    ASSERT_GE(fd, 0);
    ::close(fd);
    stems.push_back(stem);
    EXPECT_EQ(Mode(folder / (stem + ".raw")), 0600u);
  }
  EXPECT_EQ(stems, (std::vector<std::string>{"20261215-142233-COM1", "20261215-142233-COM1-2",
                                             "20261215-142233-COM1-3"}));
  // A report left without its raw file still holds its name.
  std::ofstream(folder / "20261215-142234-COM1.txt") << "start=x\n";
  std::string stem;
  const int fd = CreateCaptureFile(folder, "20261215-142234-COM1", &stem);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(stem, "20261215-142234-COM1-2");

  EXPECT_EQ(CaptureStems(folder),
            (std::vector<std::string>{"20261215-142234-COM1-2", "20261215-142234-COM1",
                                      "20261215-142233-COM1-3", "20261215-142233-COM1-2",
                                      "20261215-142233-COM1"}));
}

TEST(CaptureFolder, AStartingCaptureLeavesTheHundredNewest) {
  TempConfig config;
  const fs::path folder = config.captureFolder();
  ASSERT_TRUE(MakeCaptureFolder(folder));
  // 100 older captures, one second apart, the oldest of them without its report.
  for (int i = 0; i < 100; ++i) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "20200101-00%02d%02d-COM1", i / 60, i % 60);
    std::ofstream(folder / (std::string(stem) + ".raw")) << "x";
    if (i > 0) std::ofstream(folder / (std::string(stem) + ".txt")) << "start=x\n";
  }
  std::ofstream(folder / "20200101-000000-COM1.txt.bak") << "not a capture";

  DownloadCapture capture(CommSettings{}, "/dev/ttyUSB0", win::INVALID_HANDLE_VALUE);
  const auto stems = CaptureStems(folder);
  ASSERT_EQ(stems.size(), kCapturesKept);
  EXPECT_EQ(stems.back(), "20200101-000001-COM1");
  EXPECT_FALSE(fs::exists(folder / "20200101-000000-COM1.raw"));
  EXPECT_TRUE(fs::exists(folder / "20200101-000001-COM1.raw"));
  EXPECT_TRUE(fs::exists(folder / "20200101-000001-COM1.txt"));
  EXPECT_TRUE(fs::exists(folder / "20200101-000000-COM1.txt.bak"));
  EXPECT_TRUE(capture.Finish(DownloadEnding::kTimeOut, 0, 0).saved);
  EXPECT_EQ(CaptureStems(folder).size(), kCapturesKept);
}

// A capture that cannot be written takes every byte without complaint and says it was
// not saved; nothing half-written is left to pass for the download.
TEST(DownloadCapture, ACaptureThatCannotBeWrittenIsNotSavedAndLeavesNothing) {
  const std::string bytes(300'000, 'x');
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  struct Case {
    const char* name;
    void (*breakIt)(const TempConfig&);
  };
  const Case cases[] = {
      {"StateFolderIsAFile",
       [](const TempConfig& c) { std::ofstream(c.stateDir()) << "in the way"; }},
      // A file size limit stands in for a full disk: the writes fail part of the way.
      {"WritesFailMidway",
       [](const TempConfig&) {
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit limit{100'000, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &limit);
       }},
  };
  for (const Case& c : cases) {
    TempConfig config;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    c.breakIt(config);
    CaptureResult result;
    {
      DownloadCapture capture(CommSettings{}, "/dev/ttyUSB0", win::INVALID_HANDLE_VALUE);
      for (std::size_t at = 0; at < bytes.size(); at += 1000) capture.Append(data + at, 1000);
      result = capture.Finish(DownloadEnding::kEndMark, 1, 0);
    }
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(result.saved) << c.name;
    EXPECT_TRUE(CaptureStems(config.captureFolder()).empty()) << c.name;
  }
  std::signal(SIGXFSZ, SIG_DFL);
}

// The driver's counts as the difference over the transfer, through the seam; a
// pseudo-terminal keeps none, which the report says with "-".
TEST(DownloadCapture, LineErrorsAreTheDifferenceOverTheTransfer) {
  TempConfig config;
  PtyPair pty;
  const win::HANDLE port = win::CreateFileA(pty.path().c_str(),
                                            win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr,
                                            win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(port, win::INVALID_HANDLE_VALUE);
  {
    DownloadCapture capture(CommSettings{}, pty.path(), port);
    const CaptureResult result = capture.Finish(DownloadEnding::kTimeOut, 0, 0);
    EXPECT_FALSE(result.errors.frame || result.errors.parity || result.errors.overrun ||
                 result.errors.brk);
  }
  std::vector<win::CommLineErrors> counts = {{7, 0, 0xFFFFFFFEu, 1}, {9, 0, 3, 1}};
  std::size_t calls = 0;
  win::SetCommLineErrorsSource([&](win::HANDLE, win::CommLineErrors* out) {
    *out = counts[std::min(calls++, counts.size() - 1)];
    return win::TRUE;
  });
  CaptureResult result;
  {
    DownloadCapture capture(CommSettings{}, pty.path(), port);
    result = capture.Finish(DownloadEnding::kEndMark, 0, 0);
  }
  win::SetCommLineErrorsSource({});
  win::CloseHandle(port);

  EXPECT_EQ(result.errors.frame, 2u);
  EXPECT_EQ(result.errors.parity, 0u);
  EXPECT_EQ(result.errors.overrun, 5u);  // across the counter's wrap
  EXPECT_EQ(result.errors.brk, 0u);
  const auto stems = CaptureStems(config.captureFolder());
  ASSERT_EQ(stems.size(), 2u);
  // The second capture is the newest: a later second, or the same one numbered -2.
  const auto counted = Report(config.captureFolder(), stems[0]);
  const auto ptyOnly = Report(config.captureFolder(), stems[1]);
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"frame", "2"}, {"parity", "0"}, {"overrun", "5"}, {"break", "0"}}) {
    EXPECT_EQ(counted.at(key), value) << key;
    EXPECT_EQ(ptyOnly.at(key), "-") << key;
  }
}

// Each ending of a real download leaves the bytes read, up to the end mark, and a
// report that tells what happened to them.
TEST(DownloadCapture, EachEndingLeavesTheBytesReadAndTheirReport) {
  enum class End { Mark, TimeOut, HangUp };
  struct Case {
    const char* name;
    std::string sent;
    End end;
    std::string captured;
    const char* lines;
    const char* leftOut;
    const char* ending;
  };
  const Case cases[] = {
      {"EndMark",
       "\nP1\r\nP2\nP3\r\n\xD6\xD0\0\r\n\x1A"
       "after"s,
       End::Mark, "\nP1\r\nP2\nP3\r\n\xD6\xD0\0\r\n\x1A"s, "3", "1", "endmark"},
      {"TimeOut", "P1\r\nPART", End::TimeOut, "P1\r\nPART", "1", "4", "timeout"},
      {"HangUp", "P1\r\nPA", End::HangUp, "P1\r\nPA", "1", "2", "failure"},
  };
  for (const Case& c : cases) {
    TempConfig config;
    TransferRig rig;
    rig.settings.m_nTimeout = c.end == End::TimeOut ? 1 : 0;
    OnCommDownload(rig.pane, rig.settings);
    ASSERT_TRUE(rig.WaitForBox(texts::kDownloadPrompt)) << c.name;
    rig.instrument.Send(c.sent);
    if (c.end == End::HangUp) {
      ASSERT_TRUE(WaitUntil([&] { return rig.pane.Text() == "P1\r\n"; })) << c.name;
      rig.instrument.HangUp();
    }
    ASSERT_TRUE(rig.WaitForWorkersToEnd()) << c.name;

    const auto stems = CaptureStems(config.captureFolder());
    ASSERT_EQ(stems.size(), 1u) << c.name;
    const std::string raw = ReadBytes(config.captureFolder() / (stems[0] + ".raw"));
    EXPECT_EQ(raw, c.captured) << c.name;
    const auto report = Report(config.captureFolder(), stems[0]);
    const std::map<std::string, std::string> expected = {
        {"port", ReportValue(rig.instrument.path())},
        {"device", ReportValue(rig.instrument.path())},
        {"settings", "9600 8N1 None"},
        {"bytes", std::to_string(c.captured.size())},
        {"lines", c.lines},
        {"left_out", c.leftOut},
        {"ending", c.ending},
        {"frame", "-"},
        {"parity", "-"},
        {"overrun", "-"},
        {"break", "-"},
        {"sha256", HashOf(c.captured)},
    };
    for (const auto& [key, value] : expected) {
      ASSERT_TRUE(report.count(key)) << c.name << ": " << key;
      EXPECT_EQ(report.at(key), value) << c.name << ": " << key;
    }
    EXPECT_EQ(report.size(), expected.size() + 2) << c.name;  // and start, end
    EXPECT_EQ(Mode(config.captureFolder() / (stems[0] + ".txt")), 0600u) << c.name;
  }
}

}  // namespace
}  // namespace tevra::test
