#pragma once
// Hooks for tests and diagnostics, beside the serial calls of comm.h.
#include <chrono>
#include <functional>
#include <optional>

#include "platform/comm/comm.h"
#include "platform/comm/port_names.h"

namespace tevra::win {

// While set, SetupComm refuses every request (a pseudo-terminal never does), so the
// callers' handling of that failure can be exercised. Any thread.
void SetSetupCommFailure(bool fail);

// While set, the kernel's output queue of every port reads as what `queued` returns,
// and a drain gives up after `stall` without progress rather than after a minute. A
// pseudo-terminal has no output queue (its writes go straight to the other side), so
// this is how a line that transmits slowly, or not at all, is played. A negative count
// reads as a queue that cannot be read, as a hung-up line's cannot. An empty function
// gives the kernel's count back. Any thread; `queued` runs on the port's thread.
void SetOutputQueueSeam(std::function<int()> queued, std::chrono::milliseconds stall = {});

// While set, the machine's serial devices are looked for under these roots rather than
// /sys/class/tty and /dev, so the devices that COMn names stand for can be chosen.
// Nothing: the system's again. Any thread.
void SetMachineDeviceRoots(std::optional<DeviceRoots> roots);

// Reads the kernel's list of tty drivers from `path` rather than /proc/tty/drivers
// (nullptr: the kernel's again), so a pseudo-terminal can pass for a serial port, whose
// line parameters must read back as they were set, or for no terminal at all. Any thread.
void SetTtyDriversList(const char* path);

// The termios flags and speed that the last SetCommState asked the kernel for (or that
// CreateFileA set up). A pseudo-terminal reports 8 data bits and no parity whatever it
// was asked, so this is how the other settings of a pty line are checked. The flag
// values are the kernel's and compare with those of <termios.h>.
struct RequestedLine {
  unsigned iflag = 0;
  unsigned oflag = 0;
  unsigned cflag = 0;
  unsigned lflag = 0;
  unsigned ospeed = 0;
  unsigned ispeed = 0;
};
BOOL GetRequestedLine(HANDLE port, RequestedLine* line);

// While set, GetCommLineErrors answers through this function instead of the driver, so
// the counts a pseudo-terminal never keeps can be given. Empty: the driver again.
using CommLineErrorsSource = std::function<BOOL(HANDLE port, CommLineErrors* counts)>;
void SetCommLineErrorsSource(CommLineErrorsSource source);

}  // namespace tevra::win
