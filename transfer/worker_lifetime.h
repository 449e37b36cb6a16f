#pragma once
// Keeps count of the transfer workers that are alive, so that program exit can cancel
// them and wait for them, and tells a worker when the program is shutting down.
#include <cstddef>
#include <chrono>

#include "transfer/text_pane.h"

namespace tevra {

// Held by a worker from before its thread starts until its last step, so that a
// worker that has been started but has not yet run is counted as well.
class WorkerLease {
 public:
  WorkerLease();
  ~WorkerLease();
  WorkerLease(WorkerLease&& other) noexcept;
  WorkerLease(const WorkerLease&) = delete;
  WorkerLease& operator=(const WorkerLease&) = delete;
  WorkerLease& operator=(WorkerLease&&) = delete;

 private:
  bool held_ = true;
};

std::size_t LiveTransferCount();

// True once CancelRunningTransfers has been called; never cleared.
bool TransfersCancelled();

// Waits up to `wait` for a pause between transfer lines, or less when the program
// shuts down meanwhile. False when it was cut short.
bool PauseUnlessCancelled(std::chrono::milliseconds wait);

// Pane operations of a worker go through here: once the program is shutting down the
// pane may belong to a window that is being destroyed, so they are skipped.
template <class Operation>
void OnPane(TextPane* pane, Operation operation) {
  if (!TransfersCancelled()) operation(*pane);
}

}  // namespace tevra
