/*
 * Gives each XClient one Xlib connection for tests. Key events are faked through XTest and flushed
 * with XSync, so the server has processed them before a call returns. Lock state comes from XKB.
 * Grabs are probed by installing an error handler for the duration of one request. Auto-repeat and
 * the keyboard mapping are changed on the server itself, not just for this connection.
 */
#include "tests/integration/hotkeys/XClient.h"

// X11 headers last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace zq::testsupport {

namespace {

// Shared by every XClient; grabSuperShiftRefused clears it before each probe.
bool refused = false;
int noteError(Display*, XErrorEvent* error) {
  // Only BadAccess counts; other errors are swallowed while this handler is installed.
  if (error->error_code == BadAccess) refused = true;
  return 0;
}

}  // namespace

// Uses DISPLAY and stays null when the server can't be reached, which isConnected reports.
XClient::XClient() { display_ = XOpenDisplay(nullptr); }

XClient::~XClient() {
  if (display_) XCloseDisplay(display_);
}

unsigned XClient::keycode(unsigned long keysym) const { return XKeysymToKeycode(display_, keysym); }

void XClient::key(unsigned keycode, bool down) {
  XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
  // Returns only after the server has handled the event.
  XSync(display_, False);
}

void XClient::superShiftDown() {
  key(keycode(XK_Super_L), true);
  key(keycode(XK_Shift_L), true);
}

void XClient::superShiftUp() {
  // Released in the reverse of the order superShiftDown pressed them.
  key(keycode(XK_Shift_L), false);
  key(keycode(XK_Super_L), false);
}

void XClient::toggleLock(unsigned long keysym) {
  key(keycode(keysym), true);
  key(keycode(keysym), false);
}

bool XClient::isLockOn(unsigned long keysym) const {
  XkbStateRec xkb;
  XkbGetState(display_, XkbUseCoreKbd, &xkb);
  // Caps Lock is always LockMask among the locked modifiers.
  if (keysym == XK_Caps_Lock) return xkb.locked_mods & LockMask;
  // Num Lock: the modifier bit its key sits on.
  XModifierKeymap* map = XGetModifierMapping(display_);
  unsigned mask = 0;
  const KeyCode num = XKeysymToKeycode(display_, XK_Num_Lock);
  // Searches all 8 modifier rows for Num Lock's keycode. Found in row 4 (Mod2), it gives mask 1u
  // << 4 = 0x10. If it is in no row, mask stays 0 and the answer is false.
  for (int m = 0; m < 8; ++m) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      if (map->modifiermap[m * map->max_keypermod + i] == num) mask = 1u << m;
    }
  }
  XFreeModifiermap(map);
  return mask && (xkb.locked_mods & mask);
}

bool XClient::grabSuperShiftRefused(unsigned keycode, unsigned extraModifiers) {
  // Flushes earlier requests, so their errors don't reach noteError.
  XSync(display_, False);
  refused = false;
  XErrorHandler previous = XSetErrorHandler(noteError);
  XGrabKey(display_, keycode, Mod4Mask | ShiftMask | extraModifiers, DefaultRootWindow(display_), False, GrabModeAsync,
           GrabModeAsync);
  // Forces the grab's error, if any, to arrive before the previous handler comes back.
  XSync(display_, False);
  XSetErrorHandler(previous);
  return refused;
}

std::pair<unsigned, unsigned> XClient::setAutoRepeat(unsigned delayMs, unsigned intervalMs) {
  unsigned delay = 0, interval = 0;
  XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &delay, &interval);
  // Turns repeat on globally; the earlier on/off state is not returned, only the rate.
  XAutoRepeatOn(display_);
  XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, delayMs, intervalMs);
  XSync(display_, False);
  return {delay, interval};
}

unsigned XClient::spareKeycode() const {
  int min = 0, max = 0, perKeycode = 0;
  XDisplayKeycodes(display_, &min, &max);
  KeySym* syms = XGetKeyboardMapping(display_, KeyCode(min), max - min + 1, &perKeycode);
  unsigned spare = 0;
  // From the highest keycode down, stopping at the first one whose every column is NoSymbol.
  for (int code = max; code >= min && !spare; --code) {
    bool empty = true;
    for (int i = 0; i < perKeycode; ++i) empty = empty && syms[(code - min) * perKeycode + i] == NoSymbol;
    if (empty) spare = unsigned(code);
  }
  XFree(syms);
  return spare;
}

void XClient::mapKeycode(unsigned keycode, unsigned long keysym) {
  KeySym syms[2] = {keysym ? KeySym(keysym) : NoSymbol, NoSymbol};
  // One keycode, two columns: the keysym then NoSymbol, or both NoSymbol when keysym is 0.
  XChangeKeyboardMapping(display_, int(keycode), 2, syms, 1);
  XSync(display_, False);
}

}  // namespace zq::testsupport
