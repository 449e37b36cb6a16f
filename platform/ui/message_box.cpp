/*
 * Sends AfxMessageBox to a presenter that callers install. With none installed, or after
 * SuppressMessageBoxes, it returns DefaultAnswer's pick for the button set instead of asking.
 */
#include "platform/ui/message_box.h"

#include <atomic>
#include <mutex>

namespace tevra {
namespace {
std::mutex g_mutex;
MessageBoxPresenter g_presenter;
std::atomic<bool> g_suppressed{false};
}  // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard lock(g_mutex);
  std::swap(g_presenter, presenter);
  return presenter;
}

void SuppressMessageBoxes() { g_suppressed = true; }

int DefaultAnswer(unsigned type) {
  // The answer is the refusing one: MB_YESNO gives IDNO.
  switch (type & MB_TYPEMASK) {
    case MB_YESNO:
      return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

int AfxMessageBox(const std::string& text, unsigned type) {
  if (g_suppressed) return DefaultAnswer(type);
  MessageBoxPresenter presenter;
  {
    std::lock_guard lock(g_mutex);
    // Copied under the lock and called outside it, so a presenter may itself call
    // SetMessageBoxPresenter without deadlocking.
    presenter = g_presenter;
  }
  if (!presenter) return DefaultAnswer(type);
  return presenter(text, type);
}

}  // namespace tevra
