// How fast the serial layer moves bytes one call at a time, next to the same bytes
// moved without it on the same kind of pseudo-terminal:
//   receiving: ReadFile of one byte in a loop   vs  cat reading the port
//   sending:   WriteFile of one byte in a loop  vs  write(2) of the same bytes in a loop,
//              in runs of the output queue the transfers ask for (128 bytes), which is
//              what the serial layer gathers one-byte writes into
// Each figure is the best of a few runs of 4 MiB, and what arrives is compared with
// what was sent. The line at 115,200 baud carries about 11,520 bytes per second.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "transfer/transfer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBytes = 4 << 20;
constexpr std::size_t kOutputQueue = 128;  // as the transfers' SetupComm asks

// Text lines as an instrument sends them (no flow-control characters among them).
std::string Payload() {
  std::string data(kBytes, '\0');
  for (std::size_t i = 0; i < kBytes; ++i)
    data[i] = (i % 64 == 62) ? '\r' : (i % 64 == 63) ? '\n' : static_cast<char>('0' + i % 43);
  return data;
}

struct Pty {
  int master = -1;
  int slave = -1;
  std::string path;
  Pty() {
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) std::abort();
    path = name;
    // Spawned tools must hold only what they are given, or the hang-up never comes.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void CloseSlave() {
    close(slave);
    slave = -1;
  }
  void CloseMaster() {
    close(master);
    master = -1;
  }
};

void WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) std::abort();
  }
}

// Reads the master until `count` bytes came or the line ends; returns what came.
std::string Drain(int fd, std::size_t count) {
  std::vector<char> buf(1 << 16);
  std::string got;
  got.reserve(count);
  while (got.size() < count) {
    ssize_t n = read(fd, buf.data(), buf.size());
    if (n > 0) got.append(buf.data(), static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  return got;
}

void ExpectArrived(const char* who, const std::string& got, const std::string& sent) {
  if (got == sent) return;
  std::fprintf(stderr, "%s: %zu of %zu bytes arrived%s\n", who, got.size(), sent.size(),
               got.size() == sent.size() ? ", changed" : "");
  std::exit(1);
}

pid_t Spawn(const std::vector<std::string>& args, int in, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // cat reports the hang-up that ends its run; that is expected here.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 0);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

tevra::win::HANDLE OpenPort(const std::string& path) {
  tevra::CommSettings settings;
  settings.m_strPort = path;
  settings.m_strBaudRate = "115200";
  tevra::win::HANDLE port = tevra::OpenCommPort(settings);
  if (port == tevra::win::INVALID_HANDLE_VALUE) std::abort();
  return port;
}

double ReceiveWithReadFile(const std::string& data) {
  Pty pty;
  tevra::win::HANDLE port = OpenPort(pty.path);
  pty.CloseSlave();
  auto start = Clock::now();
  std::thread instrument([&] { WriteAll(pty.master, data); });
  std::size_t good = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    unsigned char c = 0;
    tevra::win::DWORD n = 0;
    if (!tevra::win::ReadFile(port, &c, 1, &n, nullptr) || n != 1) break;
    good += c == static_cast<unsigned char>(data[i]);
  }
  auto took = Clock::now() - start;
  instrument.join();
  tevra::win::CloseHandle(port);
  if (good != data.size()) {
    std::fprintf(stderr, "ReadFile loop lost or changed bytes (%zu good)\n", good);
    std::exit(1);
  }
  return Seconds(took);
}

double ReceiveWithCat(const std::string& data) {
  Pty pty;
  int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t cat = Spawn({"cat"}, pty.slave, devnull);
  close(devnull);
  pty.CloseSlave();
  if (cat < 0) std::abort();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let cat reach its read
  auto start = Clock::now();
  WriteAll(pty.master, data);
  // cat reads what is left, then sees the hang-up and ends.
  pty.CloseMaster();
  waitpid(cat, nullptr, 0);
  return Seconds(Clock::now() - start);
}

double SendWithWriteFile(const std::string& data) {
  Pty pty;
  tevra::win::HANDLE port = OpenPort(pty.path);
  pty.CloseSlave();
  std::string got;
  std::thread instrument([&] { got = Drain(pty.master, data.size()); });
  auto start = Clock::now();
  for (char c : data) {
    tevra::win::DWORD n = 0;
    if (!tevra::win::WriteFile(port, &c, 1, &n, nullptr) || n != 1) break;
  }
  tevra::win::CloseHandle(port);
  instrument.join();
  auto took = Clock::now() - start;
  ExpectArrived("WriteFile loop", got, data);
  return Seconds(took);
}

// The same bytes handed to the kernel in the runs the serial layer gathers, straight
// through write(2) on the slave as the port opens it (raw, non-blocking), waiting for
// room when the line is full.
double SendWithWriteLoop(const std::string& data) {
  Pty pty;
  const int fd = open(pty.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) std::abort();
  pty.CloseSlave();
  std::string got;
  std::thread instrument([&] { got = Drain(pty.master, data.size()); });
  auto start = Clock::now();
  for (std::size_t at = 0; at < data.size();) {
    const ssize_t n = write(fd, data.data() + at, std::min(kOutputQueue, data.size() - at));
    if (n > 0) {
      at += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  close(fd);
  instrument.join();
  auto took = Clock::now() - start;
  ExpectArrived("write loop", got, data);
  return Seconds(took);
}

template <typename F>
double Best(int runs, F f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, f());
  return best;
}

void Report(const char* what, double ours, const char* baselineName, double baseline, double target,
            const char* benchName) {
  const double mb = kBytes / 1e6;
  const double ratio = baseline / ours;
  std::printf(
      "%-10s one-byte loop %8.2f MB/s   %-8s %8.2f MB/s   ratio %5.1f%%  (target >= %.0f%%) %s\n",
      what, mb / ours, baselineName, mb / baseline, ratio * 100, target * 100,
      ratio >= target ? "met" : "NOT MET");
  // One line per figure for bench/run: name, figure, baseline, ratio, target.
  std::printf("BENCH %s %.2f %.2f %.3f >=%.2f\n", benchName, mb / ours, mb / baseline, ratio,
              target);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string data = Payload();

  std::printf("Moving %zu bytes over a pseudo-terminal, best of %d runs each.\n", kBytes, runs);
  double readFile = Best(runs, [&] { return ReceiveWithReadFile(data); });
  double cat = Best(runs, [&] { return ReceiveWithCat(data); });
  Report("receiving", readFile, "cat", cat, 0.25, "comm_receive_MB/s");
  double writeFile = Best(runs, [&] { return SendWithWriteFile(data); });
  double writeLoop = Best(runs, [&] { return SendWithWriteLoop(data); });
  Report("sending", writeFile, "write", writeLoop, 0.80, "comm_send_MB/s");
  std::printf("115200 baud carries 0.01 MB/s.\n");
  return 0;
}
