#pragma once
// The instrument's end of a real pseudo-terminal: it writes what the instrument
// transmits and records every byte the port sends it.
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "support/pty_pair.h"
#include "support/wait_until.h"

namespace tevra::test {

class Instrument {
 public:
  Instrument() {
    fcntl(pty_.master(), F_SETFL, fcntl(pty_.master(), F_GETFL) | O_NONBLOCK);
    recorder_ = std::thread([this] { Record(); });
  }
  ~Instrument() {
    stop_ = true;
    recorder_.join();
  }
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;

  const std::string& path() const { return pty_.path(); }

  // Blocks until the line has taken every byte (the port reads as it goes).
  void Send(std::string_view bytes) {
    std::lock_guard lock(masterMutex_);
    while (!bytes.empty()) {
      const ssize_t n = ::write(pty_.master(), bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd p{pty_.master(), POLLOUT, 0};
        ::poll(&p, 1, 20);
      } else {
        return;
      }
    }
  }

  // Pulls the line's plug: the port sees a hang-up.
  void HangUp() {
    std::lock_guard lock(masterMutex_);
    pty_.CloseMaster();
  }

  std::string Received() const {
    std::lock_guard lock(receivedMutex_);
    return received_;
  }

  // Whether at least count bytes arrived before the wait's deadline.
  bool WaitForBytes(std::size_t count) const {
    return WaitUntil([&] { return Received().size() >= count; });
  }

 private:
  void Record() {
    char buffer[4096];
    while (!stop_) {
      int master = -1;
      {
        std::lock_guard lock(masterMutex_);
        master = pty_.master();
        if (master < 0) return;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
          std::lock_guard rlock(receivedMutex_);
          received_.append(buffer, static_cast<std::size_t>(n));
        }
        // A full buffer may have more behind it; after a short read the line is
        // drained, and going straight to poll saves a read that would only fail.
        if (n == static_cast<ssize_t>(sizeof buffer)) continue;
      }
      // Nothing waiting, or no port open on the other end (the read gives EIO then).
      pollfd p{master, POLLIN, 0};
      ::poll(&p, 1, 5);
      if (p.revents & POLLHUP) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  PtyPair pty_;
  std::mutex masterMutex_;
  mutable std::mutex receivedMutex_;
  std::string received_;
  std::atomic<bool> stop_{false};
  std::thread recorder_;
};

}  // namespace tevra::test
