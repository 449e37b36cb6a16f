#pragma once
// Runs tevra-station as a child process and reads the device path it prints first;
// reads the port map entry it makes.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/comm/port_names.h"
#include "platform/registry/string_value.h"

extern char** environ;

namespace tevra::test {

class StationProcess {
 public:
  explicit StationProcess(std::vector<std::string> args) {
    args.insert(args.begin(), TEVRA_STATION_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_ = fdopen(out[0], "r");
  }
  ~StationProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_) std::fclose(output_);
  }
  StationProcess(const StationProcess&) = delete;
  StationProcess& operator=(const StationProcess&) = delete;

  // The first line of the station's output: its device path.
  std::string Path() {
    char line[256] = {};
    if (!output_ || !std::fgets(line, sizeof line, output_)) return {};
    std::string path = line;
    if (!path.empty() && path.back() == '\n') path.pop_back();
    return path;
  }

  void Signal(int signal) { ::kill(pid_, signal); }

  // The exit status, or -1 if the station is still running at the deadline.
  int WaitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  FILE* output_ = nullptr;
};

// What the port map holds for COMn, or "<none>".
inline std::string PortMapValue(unsigned n) {
  const auto text = win::ReadStringValue(win::kPortMapKey, ("COM" + std::to_string(n)).c_str());
  return text && !text->empty() ? *text : "<none>";
}

}  // namespace tevra::test
