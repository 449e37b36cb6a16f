#include "platform/ui/ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace tevra {
namespace {

// The calls are handed over in a queue under a std::mutex rather than inside Qt's
// posted functors, so the hand-over is visible to the thread sanitizer; the posted
// event only wakes the user-interface thread.
struct UiCall {
  enum class State { kPending, kRunning, kDone, kCancelled };
  const std::function<void()>* fn = nullptr;
  State state = State::kPending;  // under g_mutex

  bool Finished() const { return state == State::kDone || state == State::kCancelled; }
};

using Clock = std::chrono::steady_clock;

// A worker that streams calls (a download: a few per received line) queues its next
// call a few microseconds after the previous one has run. The pump waits that long for
// it instead of going back through the event loop, which would cost a posted event and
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
UiCallPump* g_pump = nullptr;       // under g_mutex
bool g_pumpWaiting = false;         // under g_mutex: the pump waits on g_queued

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
  static constexpr QEvent::Type kWake = QEvent::Type(QEvent::User + 936);

  explicit UiCallPump(QObject* app) : QObject(app) {
    std::lock_guard lock(g_mutex);
    g_pump = this;
  }
  ~UiCallPump() override {
    std::lock_guard lock(g_mutex);
    if (g_pump == this) g_pump = nullptr;
    CancelPendingLocked();  // no event loop will run them any more
  }

  bool event(QEvent* e) override {
    if (e->type() != kWake) return QObject::event(e);
    RunCalls();
    return true;
  }

 private:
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
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (QThread::currentThread() == app->thread()) {
    fn();
    return true;
  }
  auto call = std::make_shared<UiCall>();
  call->fn = &fn;
  std::unique_lock lock(g_mutex);
  if (g_abandoned || !g_pump) return false;
  g_queue.push_back(call);
  if (g_pumpWaiting) {
    g_queued.notify_one();
  } else {
    QCoreApplication::postEvent(g_pump, new QEvent(UiCallPump::kWake));
  }
  g_changed.wait(lock, [&] { return call->Finished(); });
  return call->state == UiCall::State::kDone;
}

void AbandonUiCalls() {
  std::lock_guard lock(g_mutex);
  g_abandoned = true;
  CancelPendingLocked();
}

}  // namespace tevra
