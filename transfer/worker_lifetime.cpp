#include "transfer/worker_lifetime.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unordered_set>

#include "platform/comm/comm.h"
#include "platform/ui/message_box.h"
#include "transfer/transfer.h"

namespace tevra {
namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
std::size_t g_live = 0;  // guarded by g_mutex
std::atomic<bool> g_cancelled{false};
std::unordered_set<StoppableTransfer*> g_stoppable;  // guarded by g_mutex

}  // namespace

WorkerLease::WorkerLease() {
  std::lock_guard lock(g_mutex);
  ++g_live;
}

WorkerLease::WorkerLease(WorkerLease&& other) noexcept : held_(other.held_) { other.held_ = false; }

WorkerLease::~WorkerLease() {
  if (!held_) return;
  std::lock_guard lock(g_mutex);
  --g_live;
  g_changed.notify_all();
}

std::size_t LiveTransferCount() {
  std::lock_guard lock(g_mutex);
  return g_live;
}

bool TransfersCancelled() { return g_cancelled.load(); }

bool PauseUnlessCancelled(std::chrono::milliseconds wait) {
  std::unique_lock lock(g_mutex);
  return !g_changed.wait_for(lock, wait, [] { return g_cancelled.load(); });
}

StoppableTransfer::StoppableTransfer(win::HANDLE port) : port_(port) {
  std::lock_guard lock(g_mutex);
  g_stoppable.insert(this);
}

StoppableTransfer::~StoppableTransfer() {
  std::lock_guard lock(g_mutex);
  g_stoppable.erase(this);
}

bool StoppableTransfer::Pause(std::chrono::milliseconds wait) const {
  std::unique_lock lock(g_mutex);
  return !g_changed.wait_for(lock, wait, [this] { return g_cancelled.load() || stop_.load(); });
}

// Under the lock, so the port is still open while it is cancelled.
void StopRunningTransfers() {
  std::lock_guard lock(g_mutex);
  for (StoppableTransfer* transfer : g_stoppable) {
    transfer->stop_ = true;
    win::CancelCommIo(transfer->port_);
  }
  g_changed.notify_all();
}

bool CancelRunningTransfers(std::chrono::milliseconds wait) {
  // Order matters: boxes and pane calls are refused before the port calls fail, so a
  // worker woken by the cancellation finds its way out without touching the window.
  SuppressMessageBoxes();
  {
    std::lock_guard lock(g_mutex);
    g_cancelled = true;
    g_changed.notify_all();
  }
  win::CancelAllCommIo();
  std::unique_lock lock(g_mutex);
  return g_changed.wait_for(lock, wait, [] { return g_live == 0; });
}

}  // namespace tevra
