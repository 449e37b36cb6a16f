#pragma once
// The keyboard's lock keys, read from the display server. Qt reports modifiers but
// not lock states, so on X11 the keyboard's indicator LEDs are asked directly; other
// platforms give "unknown" and the indicators stay blank.
namespace tevra {

struct LockState {
  bool known = false;
  bool capsLock = false;
  bool numLock = false;
  bool scrollLock = false;
};

LockState QueryLockState();

}  // namespace tevra
