#include "platform/ui/ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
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
  State state = State::kPending;
};

std::mutex g_mutex;
std::condition_variable g_changed;
std::deque<std::shared_ptr<UiCall>> g_queue;
std::atomic<bool> g_abandoned{false};
class UiCallPump;
UiCallPump* g_pump = nullptr;  // under g_mutex

void CancelPendingLocked() {
  for (auto& call : g_queue) call->state = UiCall::State::kCancelled;
  g_queue.clear();
  g_changed.notify_all();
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
    RunOne();
    return true;
  }

 private:
  // One call per wake event: a call that opens a nested event loop (a message box)
  // lets the next ones run inside it.
  static void RunOne() {
    std::shared_ptr<UiCall> call;
    {
      std::lock_guard lock(g_mutex);
      if (g_queue.empty()) return;
      call = g_queue.front();
      g_queue.pop_front();
      if (call->state != UiCall::State::kPending) return;
      call->state = UiCall::State::kRunning;
    }
    (*call->fn)();
    std::lock_guard lock(g_mutex);
    call->state = UiCall::State::kDone;
    g_changed.notify_all();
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
  QCoreApplication::postEvent(g_pump, new QEvent(UiCallPump::kWake));
  g_changed.wait(lock, [&] {
    return call->state == UiCall::State::kDone || call->state == UiCall::State::kCancelled;
  });
  return call->state == UiCall::State::kDone;
}

void AbandonUiCalls() {
  std::lock_guard lock(g_mutex);
  g_abandoned = true;
  CancelPendingLocked();
}

}  // namespace tevra
