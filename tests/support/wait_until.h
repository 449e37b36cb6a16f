#pragma once
// Tests wait for conditions with a deadline, never for a fixed sleep.
#include <chrono>
#include <functional>
#include <thread>

namespace tevra::test {

inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10),
                      const std::function<void()>& pump = {}) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace tevra::test
