#pragma once
// How a running transfer shows itself in the main window's status bar. The main window
// implements the sink; TransferBegins and TransferEnds may be called from any thread
// and run on the user-interface thread while the caller waits. Texts are UTF-8.
#include <memory>
#include <string>

namespace tevra {

// A running transfer's counts, read by the status bar at its own pace while the
// worker goes on: the worker never waits for the status bar between its ends.
class TransferStatus {
 public:
  virtual ~TransferStatus() = default;
  virtual std::string ProgressText() const = 0;  // any thread
};

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // The transfer has its port and starts moving data: its progress replaces whatever
  // the status bar said, and the user can stop it from now on.
  virtual void TransferBegins(std::shared_ptr<const TransferStatus> status) = 0;
  // Its summary, which stays after the transfer has gone.
  virtual void TransferEnds(const TransferStatus* status, const std::string& summary) = 0;
};

}  // namespace tevra
