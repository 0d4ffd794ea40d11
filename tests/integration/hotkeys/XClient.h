#pragma once

#include <cstdint>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace zq::testsupport {

// Another X client: presses keys through XTest, holds grabs and changes the keymap, on a
// connection of its own.
class XClient {
 public:
  XClient();
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  bool isConnected() const { return display_ != nullptr; }

  // By keysym; keycode 0 when the keymap lacks it.
  unsigned keycode(unsigned long keysym) const;
  void key(unsigned keycode, bool down);
  // Presses Super and Shift, then taps or holds the key.
  void superShiftDown();
  void superShiftUp();
  // Presses and releases a lock key, toggling it.
  void toggleLock(unsigned long keysym);
  bool isLockOn(unsigned long keysym) const;

  // Grabs Super+Shift+keycode (plus `extraModifiers`, an X modifier mask) on the root window;
  // answers whether the server refused it.
  bool grabSuperShiftRefused(unsigned keycode, unsigned extraModifiers = 0);

  // Auto-repeat of held keys after `delayMs`, every `intervalMs`; answers the previous pair.
  std::pair<unsigned, unsigned> setAutoRepeat(unsigned delayMs, unsigned intervalMs);

  // A keycode with no keysym at all, or 0.
  unsigned spareKeycode() const;
  // Maps `keysym` on `keycode` alone (or clears it with keysym 0).
  void mapKeycode(unsigned keycode, unsigned long keysym);

 private:
  Display* display_ = nullptr;
};

}  // namespace zq::testsupport
