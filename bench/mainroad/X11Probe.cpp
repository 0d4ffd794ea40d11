/*
 * Watches the X server for map events below the root and stamps those whose window belongs to the
 * watched process, and sends key chords through XTest. The constructor keeps the connection only
 * if XTest is present. drain must be called often from the benchmark's loop, because a mapping is
 * stamped only when it is read, and firstMappingSince searches those stamps.
 */
#include "bench/mainroad/X11Probe.h"

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zq::bench {

namespace {

// A window manager's frame holds the client a few levels down (frame, then plate, then client).
constexpr int kMaxFrameDepth = 3;

// Windows vanish between our requests (the loader is short-lived): their errors are expected.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11Probe::X11Probe() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
    // Without XTest the probe cannot press keys, so it drops the connection and isConnected
    // answers false.
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  root_ = DefaultRootWindow(display_);
  pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
  // Top-levels that bypass the window manager and the frames of managed ones are both children
  // of the root, so their mappings all arrive here.
  XSelectInput(display_, root_, SubstructureNotifyMask);
  XFlush(display_);
}

X11Probe::~X11Probe() {
  if (display_) XCloseDisplay(display_);
}

void X11Probe::drain() {
  if (!display_) return;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != MapNotify) continue;
    // The stamp is taken when the event is read, not when it was sent, so a figure includes the
    // gap since the last drain; with pid_ at 0 nothing is recorded.
    const Clock::time_point seen = Clock::now();
    if (pid_ != 0 && ownedByWatchedProcess(event.xmap.window)) mappings_.push_back(seen);
  }
}

std::optional<Clock::time_point> X11Probe::firstMappingSince(Clock::time_point since) const {
  // Stamps come from a steady clock and are pushed in reading order, so the first one not before
  // `since` is also the earliest.
  const auto it = std::find_if(mappings_.begin(), mappings_.end(), [since](auto t) { return t >= since; });
  if (it == mappings_.end()) return std::nullopt;
  return *it;
}

bool X11Probe::ownedByWatchedProcess(XWindow window) {
  XErrorHandler previous = XSetErrorHandler(ignoreErrors);
  const bool owned = hasWatchedPid(window, 0);
  // XSync makes the server answer every request of the walk while ignoreErrors is still installed,
  // so errors from windows that vanished are dropped here.
  XSync(display_, False);
  XSetErrorHandler(previous);
  return owned;
}

bool X11Probe::hasWatchedPid(XWindow window, int depth) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool owned = false;
  // _NET_WM_PID holds one 32-bit cardinal, which Xlib returns as a long for format 32.
  if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count == 1)
    owned = qint64(*reinterpret_cast<unsigned long*>(data)) == pid_;
  if (data) XFree(data);
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned int childCount = 0;
  // The mapped child of the root is depth 0, and children are searched while depth is below 3, so
  // a client at depth 2 (under a frame and a plate) is still found.
  if (!owned && depth < kMaxFrameDepth && XQueryTree(display_, window, &rootReturn, &parent, &children, &childCount)) {
    for (unsigned int i = 0; i < childCount && !owned; ++i) owned = hasWatchedPid(children[i], depth + 1);
  }
  if (children) XFree(children);
  return owned;
}

std::optional<Clock::time_point> X11Probe::pressChord(const QByteArrayList& keysyms) {
  if (!display_ || keysyms.isEmpty()) return std::nullopt;
  std::vector<KeyCode> codes;
  for (const QByteArray& name : keysyms) {
    const KeySym sym = XStringToKeysym(name.constData());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    // An unknown name, or a keysym with no key, makes the call return before any key is pressed,
    // so no key is left held.
    if (code == 0) return std::nullopt;
    codes.push_back(code);
  }
  for (size_t i = 0; i + 1 < codes.size(); ++i) XTestFakeKeyEvent(display_, codes[i], True, CurrentTime);
  // The leading keys reach the server before the last key does, so the chord is seen with its
  // modifiers held.
  XSync(display_, False);
  XTestFakeKeyEvent(display_, codes.back(), True, CurrentTime);
  XFlush(display_);
  // The stamp is taken after the last press is flushed, so the figure starts when the key was
  // sent.
  const Clock::time_point pressed = Clock::now();
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, CurrentTime);
  // Keys are released in reverse order and synced before returning, so no key is still down in the
  // next cycle.
  XSync(display_, False);
  return pressed;
}

}  // namespace zq::bench
