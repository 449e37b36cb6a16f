#pragma once
// Keeps count of the transfer workers that are alive, so that program exit can cancel
// them and wait for them, and tells a worker when the program is shutting down.
#include <atomic>
#include <cstddef>
#include <chrono>

#include "platform/comm/comm.h"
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

// A transfer the user can stop (the status bar's button, Esc), from construction to
// destruction, which comes before its port is closed. A stop makes the port's blocked
// and later calls fail at once and cuts its pauses short.
class StoppableTransfer {
 public:
  explicit StoppableTransfer(win::HANDLE port);
  ~StoppableTransfer();
  StoppableTransfer(const StoppableTransfer&) = delete;
  StoppableTransfer& operator=(const StoppableTransfer&) = delete;

  bool StopRequested() const { return stop_.load(); }
  // As PauseUnlessCancelled, also cut short by a stop.
  bool Pause(std::chrono::milliseconds wait) const;

 private:
  friend void StopRunningTransfers();
  win::HANDLE port_;
  std::atomic<bool> stop_{false};
};

// Stops every transfer that is running. Any thread.
void StopRunningTransfers();

// Pane operations of a worker go through here: once the program is shutting down the
// pane may belong to a window that is being destroyed, so they are skipped.
template <class Operation>
void OnPane(TextPane* pane, Operation operation) {
  if (!TransfersCancelled()) operation(*pane);
}

}  // namespace tevra
