#pragma once
// The instrument's side of a pseudo-terminal: reads with a deadline, whole writes, and
// the small checks the serial tests share.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <dirent.h>

namespace tevra::test {

// Reads until `count` bytes came or `deadline` passed; returns what came.
inline std::string ReadMaster(int master, std::size_t count,
                              std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + deadline;
  while (got.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    end - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(master, buf, std::min(sizeof buf, count - got.size()));
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

inline bool WriteMaster(int master, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Open descriptors of this process: a failed open must leave none behind.
inline int OpenDescriptorCount() {
  int count = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++count;
    ::closedir(d);
  }
  return count;
}

}  // namespace tevra::test
