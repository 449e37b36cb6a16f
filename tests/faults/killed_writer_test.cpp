// The program dies while it writes: killed at random moments of a document save or a
// settings store, or stopped by the file size limit. What is left on disk is the old
// file or the new one, never a mixture.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/registry/reg_text.h"
#include "platform/ui/message_box.h"
#include "settings/comm_settings.h"
#include "support/temp_config.h"
#include "view/tevra_doc.h"
#include "view/tevra_view.h"

namespace tevra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kKills = 15;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Lines of survey points: big enough that writing them takes many system calls.
std::string Document(char tag, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += std::string("P") + tag + ",1234.567,2345.678\r\n";
  return text;
}

// A child process with its own application object, as the program has one.
// Message boxes are answered at once: nobody is there to press a button.
struct QtChild {
  QtChild() : app(argc, argv) {
    SetMessageBoxPresenter([](const std::string&, unsigned type) { return DefaultAnswer(type); });
  }
  int argc = 1;
  char name[8] = "tevra";
  char* argv[2] = {name, nullptr};
  QApplication app;
};

// Runs `work` in a child that tells the parent (one byte on a pipe) each time it is
// about to start a write; returns the child's id and the pipe's reading end.
template <class Work>
std::pair<pid_t, int> StartWriter(Work work) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) std::abort();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    work(pipeFds[1]);
    _exit(0);
  }
  ::close(pipeFds[1]);
  return {child, pipeFds[0]};
}

// Lets the child write twice to learn how long a write takes, then kills it at a
// random moment of the writes that follow.
int KillAtRandom(std::pair<pid_t, int> writer, std::mt19937& random) {
  char byte = 0;
  if (::read(writer.second, &byte, 1) != 1) std::abort();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2; ++i)
    if (::read(writer.second, &byte, 1) != 1) std::abort();
  const auto twoWrites = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::this_thread::sleep_for(
      std::chrono::microseconds(std::uniform_int_distribution<long>(0, twoWrites.count())(random)));
  ::kill(writer.first, SIGKILL);
  int status = 0;
  ::waitpid(writer.first, &status, 0);
  ::close(writer.second);
  return status;
}

void Announce(int fd) {
  if (::write(fd, "w", 1) != 1) _exit(3);
}

TEST(KilledWriter, DocumentSaveLeavesTheOldFileOrTheNew) {
  TempConfig config;
  const fs::path file = config.dir() / "points.txt";
  const std::string oldText = Document('o', 256 * 1024);
  const std::string textA = Document('a', 256 * 1024);
  const std::string textB = Document('b', 256 * 1024);
  std::mt19937 random(7);
  std::map<std::string, int> found;
  for (int run = 0; run < kKills; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    WriteAll(file, oldText);
    // Two documents saved in turn over the same file, so that every outcome of a
    // save that was cut short can be told apart.
    const int status = KillAtRandom(StartWriter([&](int announce) {
                                      QtChild qt;
                                      CTEVRAView viewA, viewB;
                                      CTEVRADoc docA(&viewA), docB(&viewB);
                                      viewA.SetWholeText(textA);
                                      viewB.SetWholeText(textB);
                                      const QString path = QString::fromStdString(file.string());
                                      for (;;) {
                                        Announce(announce);
                                        docA.OnSaveDocument(path);
                                        Announce(announce);
                                        docB.OnSaveDocument(path);
                                      }
                                    }),
                                    random);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::string onDisk = ReadAll(file);
    // Two saves were complete before the kill: the old text is gone for good.
    ASSERT_TRUE(onDisk == textA || onDisk == textB)
        << onDisk.size() << " bytes, starting " << onDisk.substr(0, 24);
    ++found[onDisk.substr(0, 2)];
  }
  std::printf("killed %d writers: %d left A, %d left B\n", kKills, found["Pa"], found["Pb"]);
}

CommSettings Record(const std::string& port, const std::string& baud, int timeout) {
  CommSettings s;
  s.m_strPort = port;
  s.m_strBaudRate = baud;
  s.m_strByteSize = port == "COM2" ? "7" : "8";
  s.m_strParity = port == "COM2" ? "Odd" : "Even";
  s.m_strStopBits = port == "COM2" ? "2" : "1";
  s.m_strFlowControl = port == "COM2" ? "None" : "XonXoff";
  s.m_nTimeout = timeout;
  s.m_nDelay = timeout * 10;
  return s;
}

TEST(KilledWriter, SettingsStoreLeavesOneWholeRecordOrTheOther) {
  TempConfig config;
  const CommSettings before = Record("COM3", "4800", 3);
  const CommSettings first = Record("COM2", "19200", 20);
  const CommSettings second = Record("COM5", "115200", 50);
  std::mt19937 random(11);
  for (int run = 0; run < kKills; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    fs::remove_all(config.storeFile().parent_path());
    before.SaveCommSettings();
    const int status = KillAtRandom(StartWriter([&](int announce) {
                                      for (;;) {
                                        Announce(announce);
                                        first.SaveCommSettings();
                                        Announce(announce);
                                        second.SaveCommSettings();
                                      }
                                    }),
                                    random);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_FALSE(win::store::ParseRegText(ReadAll(config.storeFile())).damaged);
    for (const auto& entry : fs::directory_iterator(config.storeFile().parent_path()))
      EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos);
    CommSettings loaded;
    loaded.LoadCommSettings();
    // A save writes its eight values together: the record is one of the two whole.
    EXPECT_TRUE(loaded == first || loaded == second)
        << loaded.m_strPort << " " << loaded.m_strBaudRate << " " << loaded.m_nTimeout;
  }
}

// The file size limit stops a save half-way, as a full disk does. With the signal's
// default action the program dies there; with it ignored the write fails and the
// document says so. Either way the old file is whole.
TEST(FileSizeLimit, SaveStoppedHalfWayKeepsTheOldFile) {
  TempConfig config;
  const fs::path file = config.dir() / "points.txt";
  const std::string oldText = "old contents\r\n";
  for (const bool ignoreSignal : {false, true}) {
    SCOPED_TRACE(ignoreSignal ? "signal ignored" : "signal's default action");
    WriteAll(file, oldText);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      QtChild qt;
      CTEVRAView view;
      CTEVRADoc doc(&view);
      view.SetWholeText(Document('n', 256 * 1024));
      std::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 64 * 1024;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const bool saved = doc.OnSaveDocument(QString::fromStdString(file.string()));
      // 10: refused and still modified, as it must be.
      _exit(saved ? 1 : doc.IsModified() ? 10 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (ignoreSignal) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 10) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    }
    EXPECT_EQ(ReadAll(file), oldText);
  }
}

}  // namespace
}  // namespace tevra::test
