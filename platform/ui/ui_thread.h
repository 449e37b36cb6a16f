#pragma once
// Calls onto the user-interface thread (the thread of the QCoreApplication) from any
// thread, waiting for them: the only way in which a worker touches a widget.
#include <functional>

namespace tevra {

// Runs fn on the thread of qApp and waits for it; runs it directly when already there.
// Returns false (without running fn) once AbandonUiCalls() was called or no
// application exists. A call whose fn has started is always waited for, so fn may
// safely refer to the caller's stack.
bool RunOnUiThread(const std::function<void()>& fn);

// Whether the caller is on the user-interface thread. Asks nothing of Qt, so a worker
// thread never becomes known to Qt by asking.
bool OnUiThread();

// Program exit: pending and later calls return false at once, without running.
void AbandonUiCalls();

}  // namespace tevra
