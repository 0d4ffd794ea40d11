#include "platform/x11/X11HotKeyBackend.h"

#include <QMetaObject>
#include <algorithm>

#include "platform/foundation/LogLine.h"
#include "platform/x11/VirtualKeyTable.h"

// X11 headers last: they define None, Bool and KeyPress.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>

namespace zq::platform {

namespace {

// The error handler is process-wide: while a request of ours is checked, errors of our
// connection are noted here, and errors of any other connection go to the handler before.
struct ErrorTrap {
  static inline Display* display = nullptr;
  static inline bool badAccess = false;
  static inline bool otherError = false;
  static inline XErrorHandler previous = nullptr;

  static int handle(Display* d, XErrorEvent* error) {
    if (d == display) {
      if (error->error_code == BadAccess) {
        badAccess = true;
      } else {
        otherError = true;
      }
      return 0;
    }
    return previous ? previous(d, error) : 0;
  }

  explicit ErrorTrap(Display* d) {
    XSync(d, False);  // errors of earlier requests are not ours to judge
    display = d;
    badAccess = false;
    otherError = false;
    previous = XSetErrorHandler(&ErrorTrap::handle);
  }
  // Waits for the server to answer everything sent under the trap.
  void finish(Display* d) {
    XSync(d, False);
    XSetErrorHandler(previous);
    display = nullptr;
    previous = nullptr;
  }
};

unsigned maskOfKeysyms(Display* display, std::initializer_list<KeySym> keysyms) {
  XModifierKeymap* map = XGetModifierMapping(display);
  if (!map) return 0;
  unsigned mask = 0;
  for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
      if (!keycode) continue;
      const KeySym keysym = XkbKeycodeToKeysym(display, keycode, 0, 0);
      if (std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end()) {
        mask = 1u << modifier;
        break;
      }
    }
  }
  XFreeModifiermap(map);
  return mask;
}

}  // namespace

X11HotKeyBackend::X11HotKeyBackend(QObject* parent) : QObject(parent) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  root_ = DefaultRootWindow(display_);
  int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(display_, &opcode, &xkbEventBase_, &errorBase, &major, &minor)) {
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
  } else {
    xkbEventBase_ = -1;
  }
  loadModifierMasks();
  XFlush(display_);
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { processPendingEvents(); });
}

X11HotKeyBackend::~X11HotKeyBackend() {
  notifier_.reset();
  if (!display_) return;
  for (const Grab& grab : grabs_) ungrab(grab);
  XCloseDisplay(display_);
}

void X11HotKeyBackend::loadModifierMasks() {
  numLockMask_ = maskOfKeysyms(display_, {XK_Num_Lock});
  scrollLockMask_ = maskOfKeysyms(display_, {XK_Scroll_Lock});
  superMask_ = maskOfKeysyms(display_, {XK_Super_L, XK_Super_R});
  if (!superMask_) superMask_ = Mod4Mask;
  altMask_ = maskOfKeysyms(display_, {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R});
  if (!altMask_) altMask_ = Mod1Mask;
}

std::vector<unsigned> X11HotKeyBackend::lockVariants() const {
  std::vector<unsigned> variants{0};
  for (unsigned lock : {unsigned(LockMask), numLockMask_, scrollLockMask_}) {
    if (!lock) continue;
    const size_t count = variants.size();
    for (size_t i = 0; i < count; ++i) {
      if (!(variants[i] & lock)) variants.push_back(variants[i] | lock);
    }
  }
  std::sort(variants.begin(), variants.end());
  variants.erase(std::unique(variants.begin(), variants.end()), variants.end());
  return variants;
}

unsigned X11HotKeyBackend::stateFor(uint32_t modifiers) const {
  unsigned state = 0;
  if (modifiers & kCmdKey) state |= superMask_;
  if (modifiers & kShiftKey) state |= ShiftMask;
  if (modifiers & kOptionKey) state |= altMask_;
  if (modifiers & kControlKey) state |= ControlMask;
  return state;
}

int32_t X11HotKeyBackend::grab(Grab& grab) {
  grab.keycode = 0;
  grab.state = stateFor(grab.modifiers);
  const std::optional<uint32_t> keysym =
      grab.keyCode <= 0xFFFF ? VirtualKeyTable::keysym(uint16_t(grab.keyCode)) : std::nullopt;
  if (!keysym) return kHotKeyInvalidErr;
  const KeyCode keycode = XKeysymToKeycode(display_, *keysym);
  if (!keycode) return kHotKeyInvalidErr;
  ErrorTrap trap(display_);
  for (unsigned variant : lockVariants()) {
    XGrabKey(display_, keycode, grab.state | variant, root_, False, GrabModeAsync, GrabModeAsync);
  }
  trap.finish(display_);
  if (ErrorTrap::badAccess || ErrorTrap::otherError) {
    const bool taken = ErrorTrap::badAccess;
    // Release the variants we did get; ungrabbing one another client holds changes nothing.
    Grab partial = grab;
    partial.keycode = keycode;
    ungrab(partial);
    return taken ? kHotKeyExistsErr : kHotKeyInvalidErr;
  }
  grab.keycode = keycode;
  return kNoErr;
}

void X11HotKeyBackend::ungrab(const Grab& grab) {
  if (!grab.keycode) return;
  ErrorTrap trap(display_);
  for (unsigned variant : lockVariants()) XUngrabKey(display_, grab.keycode, grab.state | variant, root_);
  trap.finish(display_);
}

int32_t X11HotKeyBackend::registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id, HotKeyRef& ref) {
  ref = 0;
  if (!display_) return kHotKeyInvalidErr;
  Grab candidate{0, keyCode, modifiers, id};
  const std::optional<uint32_t> keysym = keyCode <= 0xFFFF ? VirtualKeyTable::keysym(uint16_t(keyCode)) : std::nullopt;
  const KeyCode keycode = keysym ? XKeysymToKeycode(display_, *keysym) : 0;
  const unsigned state = stateFor(modifiers);
  const bool ours = std::any_of(grabs_.begin(), grabs_.end(),
                                [&](const Grab& g) { return g.keycode && g.keycode == keycode && g.state == state; });
  int32_t status = ours ? kHotKeyExistsErr : grab(candidate);
  scheduleQueuedEvents();
  if (status != kNoErr) return status;
  candidate.ref = nextRef_++;
  grabs_.push_back(candidate);
  ref = candidate.ref;
  return kNoErr;
}

int32_t X11HotKeyBackend::unregisterHotKey(HotKeyRef ref) {
  const auto found = std::find_if(grabs_.begin(), grabs_.end(), [ref](const Grab& g) { return g.ref == ref; });
  if (found == grabs_.end()) return kHotKeyInvalidErr;
  if (display_) ungrab(*found);
  grabs_.erase(found);
  scheduleQueuedEvents();
  return kNoErr;
}

void X11HotKeyBackend::regrabAfterKeymapChange() {
  for (const Grab& g : grabs_) ungrab(g);
  loadModifierMasks();
  for (Grab& g : grabs_) {
    if (grab(g) != kNoErr) {
      logLine(QStringLiteral("[ZQ-Mac][Hotkeys] Hotkey id=%1 not available after keymap change (keyCode=%2, flags=%3)")
                  .arg(g.id.id)
                  .arg(g.keyCode)
                  .arg(g.modifiers));
    }
  }
  // Keys held across the change keep their keycode until released: their releases still match.
}

void X11HotKeyBackend::handleKey(bool press, unsigned keycode, unsigned state) {
  if (!press) {
    const auto found = down_.find(keycode);
    if (found == down_.end()) return;
    const HotKeyID id = found->second;
    down_.erase(found);
    dispatch(Event{EventKind::released, id});
    return;
  }
  if (down_.contains(keycode)) return;  // auto-repeat of a key still held
  const unsigned significant = state & (ShiftMask | ControlMask | superMask_ | altMask_);
  const auto found = std::find_if(grabs_.begin(), grabs_.end(),
                                  [&](const Grab& g) { return g.keycode == keycode && g.state == significant; });
  if (found == grabs_.end()) return;
  down_[keycode] = found->id;
  dispatch(Event{EventKind::pressed, found->id});
}

void X11HotKeyBackend::processPendingEvents() {
  readScheduled_ = false;
  if (!display_) return;
  bool keymapChanged = false;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    switch (event.type) {
      case KeyPress:
      case KeyRelease:
        handleKey(event.type == KeyPress, event.xkey.keycode, event.xkey.state);
        break;
      case MappingNotify:
        if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier) {
          XRefreshKeyboardMapping(&event.xmapping);
          keymapChanged = true;
        }
        break;
      default:
        if (xkbEventBase_ >= 0 && event.type == xkbEventBase_) {
          const int kind = reinterpret_cast<const XkbAnyEvent*>(&event)->xkb_type;
          if (kind == XkbMapNotify || kind == XkbNewKeyboardNotify) {
            XkbRefreshKeyboardMapping(reinterpret_cast<XkbMapNotifyEvent*>(&event));
            keymapChanged = true;
          }
        }
        break;
    }
    // A handler may have made requests that read further events into the queue: the loop
    // takes them too.
  }
  if (keymapChanged) regrabAfterKeymapChange();
}

void X11HotKeyBackend::scheduleQueuedEvents() {
  // Requests we wait for (XSync) read events into Xlib's queue without the socket becoming
  // readable again: look at them on the next turn, never inside the caller.
  if (!display_ || readScheduled_ || XEventsQueued(display_, QueuedAlready) == 0) return;
  readScheduled_ = true;
  QMetaObject::invokeMethod(
      this, [this] { processPendingEvents(); }, Qt::QueuedConnection);
}

}  // namespace zq::platform
