#pragma once
// The instrument's end of a pseudo-terminal. The station owns the master; the PC opens
// the slave as its serial port. While no PC has the slave open, reads on the master
// fail with EIO, so the station waits and polls instead of giving up.
#include <cstddef>
#include <string>
#include <string_view>

namespace station {

// Set by SIGINT, SIGTERM and SIGHUP: every wait of the station ends soon after.
bool Interrupted();
void CatchInterrupts();

class Line {
 public:
  Line();  // exits with a message when no pseudo-terminal can be had
  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  const std::string& path() const { return path_; }

  // Whether the PC has the port open, and whether it has put it in raw mode (the
  // settings of the slave can be read through the master).
  bool PcConnected() const;
  bool PcReady() const;

  // Waits until the PC has opened and configured the port; false when interrupted.
  bool WaitForPc() const;
  // Waits until the PC has closed the port; false when interrupted.
  bool WaitForPcToClose() const;

  // Writes every byte, waiting while the line is full; false when the PC has gone or
  // the station was interrupted.
  bool Write(std::string_view bytes) const;

  // Up to `capacity` bytes that the PC sent, waiting at most `timeoutMs`. 0 when
  // nothing came; -1 when no PC has the port open.
  long Read(char* buffer, std::size_t capacity, int timeoutMs) const;

 private:
  int master_ = -1;
  std::string path_;
};

void SleepMs(int ms);

}  // namespace station
