#pragma once
// What this process holds right now, read from /proc: open descriptors, threads and
// resident memory.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace tevra::test {

inline std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// A field of /proc/self/status such as "Threads" or "VmRSS" (kB); -1 when missing.
inline long StatusField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

inline long ThreadCount() { return StatusField("Threads"); }
inline long ResidentKiB() { return StatusField("VmRSS"); }

}  // namespace tevra::test
