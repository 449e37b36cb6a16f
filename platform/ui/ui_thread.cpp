#include "platform/ui/ui_thread.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tevra {
namespace {

// The calls are handed over in a queue under a std::mutex, and the user-interface
// thread is woken through an eventfd that its event loop watches. A worker thus never
// enters Qt: Qt's own locks (around its posted events, for one) are invisible to the
// thread sanitizer, which would report the hand-over as a race.
struct UiCall {
  enum class State { kPending, kRunning, kDone, kCancelled };
  const std::function<void()>* fn = nullptr;
  State state = State::kPending;  // under g_mutex

  bool Finished() const { return state == State::kDone || state == State::kCancelled; }
};

using Clock = std::chrono::steady_clock;

// A worker that streams calls (a download: a few per received line) queues its next
// call a few microseconds after the previous one has run. The pump waits that long for
// it instead of going back through the event loop, which would cost an eventfd write and
// a wake-up of the loop per call; it returns to the loop when no call follows within
// kFollowUpWait, and in any case after kBatchLimit, so the loop (painting, input,
// timers) still runs often.
constexpr auto kFollowUpWait = std::chrono::microseconds(500);
constexpr auto kBatchLimit = std::chrono::milliseconds(8);

std::mutex g_mutex;
std::condition_variable g_changed;  // a call's state changed
std::condition_variable g_queued;   // a call was queued while the pump waits for one
std::deque<std::shared_ptr<UiCall>> g_queue;
std::atomic<bool> g_abandoned{false};
class UiCallPump;
UiCallPump* g_pump = nullptr;  // under g_mutex
std::thread::id g_uiThread;    // under g_mutex: the thread the pump lives on
int g_wakeFd = -1;             // under g_mutex: the pump's eventfd
bool g_pumpWaiting = false;    // under g_mutex: the pump waits on g_queued

void WakeLocked() {
  const std::uint64_t one = 1;
  // Cannot fail short of the counter's 2^64 limit; the pump drains it each time.
  [[maybe_unused]] ssize_t n = write(g_wakeFd, &one, sizeof one);
}

void CancelPendingLocked() {
  for (auto& call : g_queue) call->state = UiCall::State::kCancelled;
  g_queue.clear();
  g_changed.notify_all();
  g_queued.notify_all();
}

// Lives on the user-interface thread as a child of the application; created as the
// application starts, so no worker ever creates a QObject.
class UiCallPump : public QObject {
 public:
  explicit UiCallPump(QObject* app) : QObject(app) {
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return;  // no pump: workers' calls return false, as without an application
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [fd] {
      std::uint64_t count;
      while (read(fd, &count, sizeof count) > 0) {
      }
      RunCalls();
    });
    std::lock_guard lock(g_mutex);
    g_pump = this;
    g_uiThread = std::this_thread::get_id();
    g_wakeFd = fd;
  }
  ~UiCallPump() override {
    std::lock_guard lock(g_mutex);
    if (g_pump != this) return;
    g_pump = nullptr;
    g_uiThread = {};
    delete notifier_;  // stops watching before the descriptor goes
    close(g_wakeFd);
    g_wakeFd = -1;
    CancelPendingLocked();  // no event loop will run them any more
  }

 private:
  QSocketNotifier* notifier_ = nullptr;

  // Runs the queued calls in order, then those that follow quickly (see kFollowUpWait).
  // A call that opens a nested event loop (a message box) lets the next ones run
  // inside it.
  static void RunCalls() {
    const auto batchEnd = Clock::now() + kBatchLimit;
    std::unique_lock lock(g_mutex);
    if (g_queue.empty()) return;  // an earlier batch took this wake-up's call
    for (;;) {
      if (g_queue.empty()) {
        if (g_abandoned || Clock::now() >= batchEnd) return;
        g_pumpWaiting = true;
        g_queued.wait_for(lock, kFollowUpWait, [] { return !g_queue.empty() || g_abandoned; });
        g_pumpWaiting = false;
        if (g_queue.empty()) return;
      }
      std::shared_ptr<UiCall> call = g_queue.front();
      g_queue.pop_front();
      if (call->state != UiCall::State::kPending) continue;
      call->state = UiCall::State::kRunning;
      // Calls already queued behind this one (another worker's) were woken for
      // together; should this call open a nested event loop, they must be woken for
      // again in there.
      if (!g_queue.empty()) WakeLocked();
      lock.unlock();
      (*call->fn)();
      lock.lock();
      call->state = UiCall::State::kDone;
      g_changed.notify_all();
    }
  }
};

void CreatePump() { new UiCallPump(QCoreApplication::instance()); }
Q_COREAPP_STARTUP_FUNCTION(CreatePump)

}  // namespace

bool RunOnUiThread(const std::function<void()>& fn) {
  if (g_abandoned) return false;
  std::unique_lock lock(g_mutex);
  if (g_abandoned || !g_pump) return false;
  if (std::this_thread::get_id() == g_uiThread) {
    lock.unlock();
    fn();
    return true;
  }
  auto call = std::make_shared<UiCall>();
  call->fn = &fn;
  g_queue.push_back(call);
  if (g_pumpWaiting) {
    g_queued.notify_one();
  } else {
    WakeLocked();
  }
  g_changed.wait(lock, [&] { return call->Finished(); });
  return call->state == UiCall::State::kDone;
}

bool OnUiThread() {
  std::lock_guard lock(g_mutex);
  return g_pump && std::this_thread::get_id() == g_uiThread;
}

void AbandonUiCalls() {
  std::lock_guard lock(g_mutex);
  g_abandoned = true;
  CancelPendingLocked();
}

}  // namespace tevra
