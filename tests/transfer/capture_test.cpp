// The raw capture of downloads: the bytes and the report a download leaves, how
// captures are named and how many stay, what happens when they cannot be written, the
// size limits, `--captures`, and the driver's error counts through the serial layer's
// seam.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/comm/comm_seams.h"
#include "platform/files/file_ops.h"
#include "support/pty_pair.h"
#include "support/temp_config.h"
#include "transfer/capture/capture_folder.h"
#include "transfer/capture/capture_list.h"
#include "transfer/capture/capture_report.h"
#include "transfer/capture/download_capture.h"
#include "transfer/capture/left_out_tally.h"
#include "transfer/line_assembly.h"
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

// A report without its first two lines, the start and end times, which are checked
// for their form only; empty when they are not there.
std::string ReportAfterTimes(const fs::path& folder, const std::string& stem) {
  const std::string text = ReadBytes(folder / (stem + ".txt"));
  static const std::regex kTimes(
      "start=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d\\n"
      "end=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d\\n");
  std::smatch times;
  if (!std::regex_search(text, times, kTimes, std::regex_constants::match_continuous)) return {};
  return times.suffix();
}

// The only capture in the folder.
std::string OnlyStem(const fs::path& folder) {
  const auto stems = CaptureStems(folder);
  return stems.size() == 1 ? stems[0] : "(" + std::to_string(stems.size()) + " captures)";
}

void SetWritten(const fs::path& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A capture on disk, both files, last written at `when`.
void PutCapture(const fs::path& folder, const std::string& stem, std::time_t when,
                std::size_t rawBytes = 1) {
  std::ofstream(folder / (stem + ".raw")) << std::string(rawBytes, 'x');
  std::ofstream(folder / (stem + ".txt")) << "start=x\n";
  SetWritten(folder / (stem + ".raw"), when);
  SetWritten(folder / (stem + ".txt"), when);
}

// Lowers the capture limits for one test.
class Limits {
 public:
  explicit Limits(const CaptureLimits& limits) : old_(CurrentCaptureLimits()) {
    SetCaptureLimits(limits);
  }
  ~Limits() { SetCaptureLimits(old_); }

 private:
  CaptureLimits old_;
};

unsigned Mode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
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

// The digest is of every byte, however the reads cut them up against the capture's
// buffer; the figure is the published one for a million "a".
TEST(DownloadCapture, TheDigestIsOfEveryByteWhateverTheChunking) {
  const std::string input(1'000'000, 'a');
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  for (const std::size_t chunk :
       {std::size_t{1}, std::size_t{63}, std::size_t{65'536}, std::size_t{100'000}, input.size()}) {
    TempConfig config;
    {
      DownloadCapture capture(CommSettings{}, "/dev/ttyUSB0", win::INVALID_HANDLE_VALUE);
      for (std::size_t at = 0; at < input.size(); at += chunk)
        capture.Append(bytes + at, std::min(chunk, input.size() - at));
      ASSERT_TRUE(capture.Finish(DownloadEnding::kEndMark, {}).saved) << chunk;
    }
    const std::string stem = OnlyStem(config.captureFolder());
    EXPECT_EQ(ReadBytes(config.captureFolder() / (stem + ".raw")), input) << chunk;
    EXPECT_NE(
        ReportAfterTimes(config.captureFolder(), stem)
            .find("\nsha256=cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0\n"),
        std::string::npos)
        << chunk;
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
// Lines go to a pane of paneLimit bytes as the download hands them over: whole, and
// none once one did not fit.
TEST(LeftOutTally, CountsWhatTheLineRulesAndThePaneLimitKeptOut) {
  struct Case {
    const char* name;
    std::string read;
    std::size_t paneLimit;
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
      // The line that does not fit is left out with its line end, and every line after.
      {"PaneFullCrLf", "P1\r\nP2\r\nP\r\n\x1A", 6, 1, 7},
      {"PaneFullLfCr", "A\n\rB\n\r\x1A", 3, 1, 3},
      {"PaneFullCrAlone", "A\rBB\rC\r\x1A", 3, 1, 5},
      {"PaneExactlyFull", "P1\r\nP2\r\n\x1A", 8, 2, 0},
  };
  for (const Case& c : cases) {
    LineAssembly lines;
    LeftOutTally tally;
    std::size_t pane = 0;
    bool full = false;
    bool endMark = false;
    for (const char ch : c.read) {
      const auto byte = static_cast<unsigned char>(ch);
      tally.Read(&byte, 1);
      const auto step = lines.Take(byte);
      if (step == LineAssembly::Step::kEndMark) {
        endMark = true;
        break;
      }
      if (step != LineAssembly::Step::kLine || full) continue;
      if (pane + lines.line().size() > c.paneLimit) {
        tally.PaneFull();
        full = true;
        continue;
      }
      pane += lines.line().size();
      tally.Inserted(lines.line());
    }
    EXPECT_EQ(tally.Lines(), c.lines) << c.name;
    EXPECT_EQ(tally.LeftOut(endMark), c.leftOut) << c.name;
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
    SetWritten(folder / (stem + ".raw"), 1000);
    stems.push_back(stem);
    EXPECT_EQ(Mode(folder / (stem + ".raw")), 0600u);
  }
  EXPECT_EQ(stems, (std::vector<std::string>{"20261215-142233-COM1", "20261215-142233-COM1-2",
                                             "20261215-142233-COM1-3"}));
  // A report left without its raw file still holds its name.
  std::ofstream(folder / "20261215-142234-COM1.txt") << "start=x\n";
  SetWritten(folder / "20261215-142234-COM1.txt", 1000);
  std::string stem;
  const int fd = CreateCaptureFile(folder, "20261215-142234-COM1", &stem);
  ASSERT_GE(fd, 0);
  ::close(fd);
  SetWritten(folder / (stem + ".raw"), 1000);
  EXPECT_EQ(stem, "20261215-142234-COM1-2");

  // Written in the same second: the names decide.
  EXPECT_EQ(CaptureStems(folder),
            (std::vector<std::string>{"20261215-142234-COM1-2", "20261215-142234-COM1",
                                      "20261215-142233-COM1-3", "20261215-142233-COM1-2",
                                      "20261215-142233-COM1"}));
}

// A folder that someone opened up is the user's alone again at the next capture.
TEST(CaptureFolder, AFolderLeftOpenBecomesPrivateAgain) {
  TempConfig config;
  fs::create_directories(config.captureFolder());
  ::chmod(config.captureFolder().c_str(), 0755);
  ASSERT_EQ(Mode(config.captureFolder()), 0755u);
  DownloadCapture capture(CommSettings{}, "/dev/ttyUSB0", win::INVALID_HANDLE_VALUE);
  EXPECT_EQ(Mode(config.captureFolder()), 0700u);
  EXPECT_TRUE(capture.Finish(DownloadEnding::kTimeOut, {}).saved);
}

// Retention goes by when the captures were written, not by their local-time names,
// which a fall-back of the clocks, a new time zone or a corrected clock put out of
// order; it makes room before the new capture exists, and never touches one that a
// download still writes, in this process or another.
TEST(CaptureFolder, RetentionKeepsTheNewestByTheirTimesAndNeverARunningCapture) {
  TempConfig config;
  const fs::path folder = config.captureFolder();
  ASSERT_TRUE(MakeCaptureFolder(folder));
  // A hundred captures named as if made far in the future (a clock once wrong), but
  // written long ago; the oldest of them is still being written by another download.
  for (int i = 0; i < 100; ++i) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "20991231-00%02d%02d-COM1", i / 60, i % 60);
    PutCapture(folder, stem, 1'000'000 + i);
  }
  const files::Fd running(::open((folder / "20991231-000000-COM1.raw").c_str(), O_RDONLY));
  ASSERT_EQ(::flock(running.get(), LOCK_EX), 0);
  // Before the fall-back: 02:30 on the first pass, written after all the others.
  PutCapture(folder, "20261025-023000-COM1", 2'000'000);

  CaptureResult result;
  {
    DownloadCapture capture(CommSettings{}, "/dev/ttyUSB0", win::INVALID_HANDLE_VALUE);
    const unsigned char bytes[] = "P1\r\n";
    capture.Append(bytes, 4);
    result = capture.Finish(DownloadEnding::kEndMark, {1, 0, 0});
  }
  ASSERT_TRUE(result.saved);
  EXPECT_TRUE(fs::exists(result.raw));
  // The new capture is the newest, whatever its name says; the oldest that is not
  // running made room for it, and the running one stays beyond the hundred.
  const auto stems = CaptureStems(folder);
  ASSERT_EQ(stems.size(), 101u);
  EXPECT_EQ(folder / (stems[0] + ".raw"), result.raw);
  EXPECT_EQ(stems[1], "20261025-023000-COM1");
  EXPECT_EQ(stems.back(), "20991231-000000-COM1");
  EXPECT_FALSE(fs::exists(folder / "20991231-000001-COM1.raw"));
  EXPECT_FALSE(fs::exists(folder / "20991231-000001-COM1.txt"));
  EXPECT_TRUE(fs::exists(folder / "20991231-000002-COM1.raw"));
}

// The folder holds at most its byte limit; the oldest captures go first.
TEST(CaptureFolder, TheFolderKeepsWithinItsByteLimit) {
  TempConfig config;
  const fs::path folder = config.captureFolder();
  ASSERT_TRUE(MakeCaptureFolder(folder));
  // Each 1000 bytes of capture and 8 of report.
  for (int i = 0; i < 5; ++i)
    PutCapture(folder, "20260101-00000" + std::to_string(i) + "-COM1", 1'000'000 + i, 1000);
  // Room for three old ones beside a new capture of at most 1000 bytes.
  const Limits limits({1000, 4100, 100});
  CaptureResult result;
  {
    DownloadCapture capture(CommSettings{}, "/dev/ttyUSB0", win::INVALID_HANDLE_VALUE);
    EXPECT_EQ(CaptureStems(folder).size(), 4u);
    const std::string bytes(1500, 'y');
    capture.Append(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    result = capture.Finish(DownloadEnding::kEndMark, {});
  }
  ASSERT_TRUE(result.saved);
  EXPECT_TRUE(result.capped);
  // The new one with its report is over 1000 bytes: one more old capture had to go.
  const auto stems = CaptureStems(folder);
  ASSERT_EQ(stems.size(), 3u);
  EXPECT_EQ(folder / (stems[0] + ".raw"), result.raw);
  EXPECT_EQ(stems[1], "20260101-000004-COM1");
  EXPECT_EQ(stems[2], "20260101-000003-COM1");
}

// One capture stops growing at its limit: the file holds the first bytes read, the
// report says how many were read and how many kept, and the digest is the file's.
TEST(DownloadCapture, ACappedCaptureKeepsTheFirstBytesAndSaysSo) {
  TempConfig config;
  const Limits limits({100'000, 1ull << 30, 100});
  std::string bytes(300'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('!' + i % 90);
  CaptureResult result;
  {
    DownloadCapture capture(CommSettings{}, "/dev/ttyUSB0", win::INVALID_HANDLE_VALUE);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += 7000)
      capture.Append(data + at, std::min<std::size_t>(7000, bytes.size() - at));
    result = capture.Finish(DownloadEnding::kTimeOut, {0, 0, 300'000});
  }
  ASSERT_TRUE(result.saved);
  EXPECT_TRUE(result.capped);
  EXPECT_EQ(result.captured, 100'000u);
  const std::string stem = OnlyStem(config.captureFolder());
  EXPECT_EQ(ReadBytes(config.captureFolder() / (stem + ".raw")), bytes.substr(0, 100'000));
  EXPECT_EQ(ReportAfterTimes(config.captureFolder(), stem),
            "port=COM1\n"
            "device=/dev/ttyUSB0\n"
            "settings=9600 8N1 XonXoff\n"
            "bytes=300000\n"
            "captured=100000\n"
            "capped=yes\n"
            "lines=0\n"
            "lines_left_out=0\n"
            "left_out=300000\n"
            "ending=timeout\n"
            "frame=-\n"
            "parity=-\n"
            "overrun=-\n"
            "break=-\n"
            "sha256=bcfc0463caa667519d6c4d890061cdc83cbc9360552ae23bb85ba07b37652d0e\n");
}

// A capture that cannot be written takes every byte without complaint and says it was
// not saved; nothing half-written is left to pass for the download, and nothing on the
// way throws.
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
      {"CaptureFolderIsALinkLoop",
       [](const TempConfig& c) {
         fs::create_directories(c.captureFolder().parent_path());
         fs::create_symlink("captures", c.captureFolder());
       }},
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
      result = capture.Finish(DownloadEnding::kEndMark, {1, 0, 0});
    }
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(result.saved) << c.name;
    EXPECT_TRUE(CaptureStems(config.captureFolder()).empty()) << c.name;
  }
  std::signal(SIGXFSZ, SIG_DFL);
}

// A disk that fills up between the capture and its report: the capture holds what a
// full pane left out, so it stays, whole, and says that its report is missing.
TEST(DownloadCapture, ACaptureWhoseReportCannotBeWrittenIsKept) {
  TempConfig config;
  // A file size limit stands in for the full disk: 200 bytes take the capture (100
  // bytes) but not its report, whose key=value lines alone are longer.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string bytes(100, 'z');
  CaptureResult result;
  {
    DownloadCapture capture(CommSettings{}, "/dev/ttyUSB0", win::INVALID_HANDLE_VALUE);
    capture.Append(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    rlimit limit{200, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    result = capture.Finish(DownloadEnding::kEndMark, {1, 3, 50});
    setrlimit(RLIMIT_FSIZE, &old);
  }
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(result.saved);
  EXPECT_TRUE(result.reportMissing);
  const std::string stem = OnlyStem(config.captureFolder());
  EXPECT_EQ(ReadBytes(config.captureFolder() / (stem + ".raw")), bytes);
  EXPECT_FALSE(fs::exists(config.captureFolder() / (stem + ".txt")));
  // The list shows it by its size, as a capture without report.
  std::ostringstream out;
  EXPECT_EQ(PrintCaptureList(out, config.captureFolder()), 0);
  EXPECT_EQ(out.str().substr(0, 8), "-\t-\t100\t");
}

// `--captures`: one line each, newest first; the path's control bytes and backslashes
// are escaped as the report escapes a port, so a line stays one line.
TEST(CaptureList, EveryCaptureIsOneLineWhateverItsPath) {
  TempConfig config;
  const fs::path folder = config.dir() / "odd\tna\\me\n";
  fs::create_directories(folder);
  std::ofstream(folder / "20261215-142233-COM1.raw") << "P1\r\n\x1A";
  std::ofstream(folder / "20261215-142233-COM1.txt")
      << "start=2026-12-15T14:22:33+01:00\nend=2026-12-15T14:22:40+01:00\nport=COM1\n"
         "bytes=5\nlines=1\nending=endmark\nframe=0\nparity=1\noverrun=-\nbreak=-\n"
         "sha256=abc\n";
  SetWritten(folder / "20261215-142233-COM1.raw", 2000);
  SetWritten(folder / "20261215-142233-COM1.txt", 2000);
  // Running, or its program was killed: no report yet.
  std::ofstream(folder / "20261215-142240-COM\x7F.raw") << "P1\r";
  SetWritten(folder / "20261215-142240-COM\x7F.raw", 3000);
  std::ostringstream out;
  EXPECT_EQ(PrintCaptureList(out, folder), 0);
  const std::string path = config.dir().string() + "/odd\\x09na\\\\me\\x0a/";
  EXPECT_EQ(out.str(), "-\t-\t3\t-\t-\t-/-/-/-\t-\t" + path + "20261215-142240-COM\\x7f.raw\n" +
                           "2026-12-15T14:22:33+01:00\tCOM1\t5\t1\tendmark\t0/1/-/-\tabc\t" + path +
                           "20261215-142233-COM1.raw\n");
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
    const CaptureResult result = capture.Finish(DownloadEnding::kTimeOut, {});
    EXPECT_FALSE(result.errors.has_value());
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
    result = capture.Finish(DownloadEnding::kEndMark, {});
  }
  win::SetCommLineErrorsSource({});
  win::CloseHandle(port);

  ASSERT_TRUE(result.errors.has_value());
  EXPECT_EQ(result.errors->frame, 2u);
  EXPECT_EQ(result.errors->parity, 0u);
  EXPECT_EQ(result.errors->overrun, 5u);  // across the counter's wrap
  EXPECT_EQ(result.errors->brk, 0u);
  const auto stems = CaptureStems(config.captureFolder());
  ASSERT_EQ(stems.size(), 2u);
  // The second capture is the newest: a later second, or the same one numbered -2.
  EXPECT_NE(ReportAfterTimes(config.captureFolder(), stems[0])
                .find("\nframe=2\nparity=0\noverrun=5\nbreak=0\n"),
            std::string::npos);
  EXPECT_NE(ReportAfterTimes(config.captureFolder(), stems[1])
                .find("\nframe=-\nparity=-\noverrun=-\nbreak=-\n"),
            std::string::npos);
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
    const char* sha256;
  };
  const Case cases[] = {
      {"EndMark",
       "\nP1\r\nP2\nP3\r\n\xD6\xD0\0\r\n\x1A"
       "after"s,
       End::Mark, "\nP1\r\nP2\nP3\r\n\xD6\xD0\0\r\n\x1A"s, "3", "1", "endmark",
       "d3af82b3439dc2aad2fa9d3451c1b4edde03ec1adca03c53fe8cfff630d8341a"},
      {"TimeOut", "P1\r\nPART", End::TimeOut, "P1\r\nPART", "1", "4", "timeout",
       "cc36e5f41f95eaf53d33b4f22ffa02d910023d8f167c27007f4b04a68f63820a"},
      {"HangUp", "P1\r\nPA", End::HangUp, "P1\r\nPA", "1", "2", "failure",
       "c0b3bb048ffb24616cffc0488d0cb6959c414af950b3894b7f3e64fb42b8f113"},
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
    const std::string size = std::to_string(c.captured.size());
    EXPECT_EQ(ReportAfterTimes(config.captureFolder(), stems[0]),
              "port=" + rig.instrument.path() + "\ndevice=" + rig.instrument.path() +
                  "\nsettings=9600 8N1 None\nbytes=" + size + "\ncaptured=" + size +
                  "\ncapped=no\nlines=" + c.lines + "\nlines_left_out=0\nleft_out=" + c.leftOut +
                  "\nending=" + c.ending +
                  "\nframe=-\nparity=-\noverrun=-\nbreak=-\nsha256=" + c.sha256 + "\n")
        << c.name;
    EXPECT_EQ(Mode(config.captureFolder() / (stems[0] + ".txt")), 0600u) << c.name;
  }
}

}  // namespace
}  // namespace tevra::test
