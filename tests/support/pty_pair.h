#pragma once
// A real pseudo-terminal: the slave's path is the "port", the test plays the
// instrument on the master.
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace tevra::test {

class PtyPair {
 public:
  PtyPair() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) std::abort();
    // Keep no slave descriptor of our own: the port under test must be the only
    // opener, and closing the master must hang it up.
    ::close(slave);
    path_ = name;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
  }
  ~PtyPair() { CloseMaster(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const { return master_; }
  const std::string& path() const { return path_; }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace tevra::test
