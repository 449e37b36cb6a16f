#include "app/lock_state.h"

#include <cstdlib>

#include <QGuiApplication>

#ifdef TEVRA_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace tevra {

LockState QueryLockState() {
  LockState state;
#ifdef TEVRA_HAVE_XCB
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return state;
  xcb_connection_t* connection = x11->connection();
  // The core keyboard-control request reports the LED mask; the X server keeps LED 1
  // for Caps Lock, 2 for Num Lock and 3 for Scroll Lock.
  xcb_get_keyboard_control_reply_t* reply =
      xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr);
  if (!reply) return state;
  state.known = true;
  state.capsLock = reply->led_mask & 0x1;
  state.numLock = reply->led_mask & 0x2;
  state.scrollLock = reply->led_mask & 0x4;
  std::free(reply);
#endif
  return state;
}

}  // namespace tevra
