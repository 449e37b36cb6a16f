#pragma once
// What a port handle holds. Private to platform/comm: it speaks the kernel's termios2
// (asm/termbits.h), which cannot share a translation unit with <termios.h>.
#include <asm/termbits.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/comm/comm.h"

namespace tevra::win {

struct CommPort {
  int fd = -1;
  // Readable once the port is cancelled; polled beside the port by every wait.
  int cancelFd = -1;
  std::atomic<bool> cancelled{false};

  // The settings the port had before we took it, put back at close.
  struct termios2 original {};
  // What SetCommState last asked the kernel for (a pseudo-terminal reports something
  // else for data bits and parity, so this is the record of what we asked).
  struct termios2 requested {};
  // The DCB fields that termios has no place for, as the last SetCommState gave them.
  DCB extras{};
  COMMTIMEOUTS timeouts{};

  // A pseudo-terminal slave: it reports 8 data bits and no parity whatever it is asked.
  bool pseudoTerminal = false;

  // Bytes read from the kernel but not yet handed to the caller.
  std::vector<unsigned char> input;
  std::size_t inputStart = 0;
  std::size_t inputEnd = 0;

  // Bytes written but not yet handed to the kernel: one-byte writes are gathered up to
  // the output queue size that SetupComm set (0: every write goes straight through).
  std::vector<unsigned char> output;
  std::size_t outputQueue = 0;
  // Bytes were written since the last drain that saw the queue empty.
  bool undrained = false;

  // What became of the bytes the kernel took (see GetCommOutputSent): how many it
  // took, how many of them it lost or threw away, and its queue as last read. Once the
  // queue is flushed or the line has gone, queuedSeen is what was lost with it.
  std::uint64_t handed = 0;
  std::uint64_t discarded = 0;
  std::uint64_t queuedSeen = 0;
  bool queueEnded = false;
};

// A handle that can be used at all (not null, not INVALID_HANDLE_VALUE).
bool IsUsable(HANDLE port);

using Clock = std::chrono::steady_clock;

enum class Wait { Ready, HungUp, TimedOut, Failed };

// Waits for the port to become readable (POLLIN) or writable (POLLOUT), up to
// `deadline` (none: for ever). Failed on cancellation, an error or a hang-up when
// waiting to write; a hang-up while waiting to read is HungUp so that the read can
// still fetch what the line delivered before it went down.
Wait WaitFor(CommPort& port, short events, std::optional<Clock::time_point> deadline);

// Hands the gathered output to the kernel, waiting as long as the line holds it back.
// False when the line is gone or the port was cancelled; the gathered bytes are then
// dropped, as the line can no longer carry them.
bool FlushOutput(CommPort& port);
// Waits until the kernel has sent everything written (the gathered bytes first).
// False when the line is gone, the port was cancelled, or the queue made no progress
// for a minute (flow-stopped or dead line); what is still queued is then discarded.
bool DrainOutput(CommPort& port);

// What the character device `rdev` is, from the kernel's list of tty drivers.
enum class TtyKind { kOther, kSerial, kPseudoTerminal };
TtyKind KindOfTty(unsigned long rdev);

// DCB <-> termios2, in one place. RequestLine fails (false, `out` untouched) for what a
// line cannot do: baud 0, data bits outside 5..8, unknown parity or stop-bit codes.
bool RequestLine(const DCB& dcb, const struct termios2& current, struct termios2* out);
void DescribeLine(const struct termios2& tio, const DCB& extras, DCB* dcb);
// Raw binary mode: no echo, no line editing, no translation of CR/LF or signals.
void MakeRaw(struct termios2* tio);
// The DCB fields a freshly opened port reports that termios does not hold.
DCB DefaultExtras();

// The open ports, for cancellation from other threads.
void RegisterPort(HANDLE port);
void UnregisterPort(HANDLE port);

}  // namespace tevra::win
