#include "platform/x11/X11InputMonitor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include "platform/x11/VirtualKeyTable.h"

// X11 last: it defines None, Bool, Status and friends.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
// Raw events are all this file reads of the core key events; Qt's QEvent::KeyPress is meant below.
#undef KeyPress
#undef KeyRelease

namespace zq::platform {

namespace {

constexpr int kLeftButton = 1;
constexpr int kMiddleButton = 2;
constexpr int kRightButton = 3;
constexpr int kFirstScrollButton = 4;
constexpr int kLastScrollButton = 7;

// Our visible windows whose frame holds the point (their input shapes aside).
QList<QWindow*> ownWindowsAt(QPointF position) {
  QList<QWindow*> found;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->geometry().contains(position.toPoint())) found << window;
  }
  return found;
}

constexpr uint64_t kShiftFlag = 0x20000;
constexpr uint64_t kControlFlag = 0x40000;
constexpr uint64_t kOptionFlag = 0x80000;
constexpr uint64_t kCommandFlag = 0x100000;

// The flag a modifier key stands for (Super is command, Alt option); 0 for other keys.
uint64_t modifierFlagOfKeysym(KeySym keysym) {
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
      return kShiftFlag;
    case XK_Control_L:
    case XK_Control_R:
      return kControlFlag;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return kOptionFlag;
    case XK_Super_L:
    case XK_Super_R:
      return kCommandFlag;
    default:
      return 0;
  }
}

uint64_t modifierFlagsOf(Qt::KeyboardModifiers modifiers) {
  uint64_t flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= kShiftFlag;
  if (modifiers & Qt::ControlModifier) flags |= kControlFlag;
  if (modifiers & Qt::AltModifier) flags |= kOptionFlag;
  if (modifiers & Qt::MetaModifier) flags |= kCommandFlag;  // Qt's name for Super on X11
  return flags;
}

// Whether one of our windows has the keyboard: its keys reach the local monitors then.
bool ownWindowHasKeyboard() { return QGuiApplication::focusWindow() != nullptr; }

}  // namespace

X11InputMonitor::X11InputMonitor(QObject* parent) : QObject(parent) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  int event = 0;
  int error = 0;
  int opcode = 0;
  if (!XQueryExtension(display_, "XInputExtension", &opcode, &event, &error)) return;
  int major = 2;
  int minor = 1;  // raw events reach every client only from 2.1 on
  if (XIQueryVersion(display_, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) return;
  xiOpcode_ = opcode;
  record_.available = true;
  selectRawEvents();
  // Modifiers already held when we start are known only from the key state, once; from then on
  // they are followed from the raw events.
  char keys[32] = {};
  XQueryKeymap(display_, keys);
  for (unsigned keycode = 8; keycode < 256; ++keycode) {
    if (!(keys[keycode / 8] & (1 << (keycode % 8)))) continue;
    const uint64_t flag = modifierFlagOfKeysym(XkbKeycodeToKeysym(display_, KeyCode(keycode), 0, 0));
    if (flag) heldModifiers_.insert({keycode, flag});
  }
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drainEvents(); });
}

X11InputMonitor::~X11InputMonitor() {
  notifier_.reset();
  if (filtering_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  if (display_) XCloseDisplay(display_);
}

InputMonitor::Token X11InputMonitor::addGlobalMouseDownMonitor(GlobalHandler handler) {
  return mice_.addGlobal(std::move(handler));
}

InputMonitor::Token X11InputMonitor::addLocalMouseDownMonitor(LocalHandler handler) {
  Token token = mice_.addLocal(std::move(handler));
  updateFilter();
  return token;
}

InputMonitor::Token X11InputMonitor::addGlobalKeyDownMonitor(GlobalKeyHandler handler) {
  return keys_.addGlobal(std::move(handler));
}

InputMonitor::Token X11InputMonitor::addLocalKeyDownMonitor(LocalKeyHandler handler) {
  Token token = keys_.addLocal(std::move(handler));
  updateFilter();
  return token;
}

InputMonitor::Token X11InputMonitor::addGlobalKeyEventMonitor(GlobalKeyEventHandler handler) {
  return keyEvents_.addGlobal(std::move(handler));
}

InputMonitor::Token X11InputMonitor::addLocalKeyEventMonitor(LocalKeyEventHandler handler) {
  Token token = keyEvents_.addLocal(std::move(handler));
  updateFilter();
  return token;
}

InputMonitor::Token X11InputMonitor::addGlobalMouseMonitor(unsigned kinds, GlobalMouseHandler handler) {
  Token token = events_.addGlobal([kinds, handler = std::move(handler)](const MouseEvent& event) {
    if (event.kind & kinds) handler(event);
  });
  selectRawEvents();
  return token;
}

InputMonitor::Token X11InputMonitor::addLocalMouseMonitor(unsigned kinds, LocalMouseHandler handler) {
  Token token = events_.addLocal([kinds, handler = std::move(handler)](const MouseEvent& event) {
    return (event.kind & kinds) && handler(event);
  });
  updateFilter();
  return token;
}

void X11InputMonitor::selectRawEvents() {
  if (xiOpcode_ < 0) return;
  const bool motion = heldButtons_ != 0 && events_.globalCount() > 0;
  if (selected_ && motion == selectingMotion_) return;
  selected_ = true;
  selectingMotion_ = motion;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  if (motion) XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  XFlush(display_);
}

void X11InputMonitor::updateFilter() {
  if (!filtering_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    filtering_ = true;
  }
}

void X11InputMonitor::drainEvents() {
  while (XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
    // A new keymap (the person changed layouts): key names follow it.
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      continue;
    }
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != xiOpcode_) continue;
    if (!XGetEventData(display_, cookie)) continue;
    const int type = cookie->evtype;
    const int detail = static_cast<XIRawEvent*>(cookie->data)->detail;
    XFreeEventData(display_, cookie);
    if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
      ++record_.inputEvents;
      rawKey(type == XI_RawKeyPress, unsigned(detail));
    } else if (type == XI_RawButtonPress || type == XI_RawButtonRelease) {
      ++record_.inputEvents;
      rawButton(type == XI_RawButtonPress, detail);
    } else if (type == XI_RawMotion) {
      rawMotion();
    }
  }
}

bool X11InputMonitor::overOwnWindow(QPointF position) const {
  const QList<QWindow*> candidates = ownWindowsAt(position);
  if (candidates.isEmpty()) return false;
  // A panel may let the pointer through its transparent parts (its input shape) to the window
  // below: the X server, which honours input shapes, says which top-level the pointer is in. Asked
  // only when one of ours is there, and only for presses and scrolls.
  Window root = 0;
  Window child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned buttons = 0;
  if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y, &buttons)) {
    return true;
  }
  if (child == 0) return false;
  for (QWindow* window : candidates) {
    // The top-level is our window itself, or the frame a window manager put around it.
    Window current = Window(window->winId());
    while (current != 0 && current != root) {
      if (current == child) return true;
      Window parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display_, current, &root, &parent, &children, &count)) break;
      if (children) XFree(children);
      current = parent;
    }
  }
  return false;
}

void X11InputMonitor::rawButton(bool press, int button) {
  if (button >= kFirstScrollButton && button <= kLastScrollButton) {
    // A wheel step is a press and a release: the press alone stands for it.
    if (!press || events_.globalCount() == 0) return;
    const QPointF position = QCursor::pos();
    if (!overOwnWindow(position)) events_.dispatchGlobal(MouseEvent{kMouseScroll, button, position, nullptr});
    return;
  }
  if (button < kLeftButton || button > kRightButton) return;
  const QPointF position = QCursor::pos();
  const unsigned bit = 1u << button;
  if (press) {
    heldButtons_ |= bit;
    ++record_.presses;
    record_.lastPress = position;
  } else {
    heldButtons_ &= ~bit;
    ++record_.releases;
    record_.lastRelease = position;
    record_.pressOfLastRelease = record_.lastPress;
  }
  record_.held = heldButtons_ != 0;
  selectRawEvents();
  if (overOwnWindow(position)) return;
  if (press && button != kMiddleButton) mice_.dispatchGlobal(MouseDown{button == kRightButton, position, nullptr});
  if (events_.globalCount() > 0) {
    events_.dispatchGlobal(MouseEvent{press ? kMouseDown : kMouseUp, button, position, nullptr});
  }
}

void X11InputMonitor::rawMotion() {
  if (heldButtons_ == 0 || events_.globalCount() == 0) return;
  const QPointF position = QCursor::pos();
  if (!overOwnWindow(position)) events_.dispatchGlobal(MouseEvent{kMouseDragged, 0, position, nullptr});
}

void X11InputMonitor::rawKey(bool press, unsigned keycode) {
  // The key's unshifted symbol names it whatever modifiers are held.
  const KeySym keysym = XkbKeycodeToKeysym(display_, KeyCode(keycode), 0, 0);
  // Keys typed into one of our windows are the local monitors' to report.
  const bool observed = !ownWindowHasKeyboard();
  if (const uint64_t flag = modifierFlagOfKeysym(keysym)) {
    const uint64_t before = heldModifierFlags();
    if (press) {
      heldModifiers_.insert({keycode, flag});
    } else {
      heldModifiers_.erase({keycode, flag});
    }
    const uint64_t after = heldModifierFlags();
    if (observed && after != before && keyEvents_.globalCount() > 0) {
      keyEvents_.dispatchGlobal(KeyEvent{KeyEvent::Kind::flagsChanged, 0, after, nullptr});
    }
    return;
  }
  if (!observed) return;
  const std::optional<uint16_t> keyCode = virtualKeyCode(keycode);
  if (!keyCode) return;
  if (keyEvents_.globalCount() > 0) {
    keyEvents_.dispatchGlobal(
        KeyEvent{press ? KeyEvent::Kind::down : KeyEvent::Kind::up, *keyCode, heldModifierFlags(), nullptr});
  }
  if (press && keys_.globalCount() > 0) keys_.dispatchGlobal(KeyDown{*keyCode, heldModifierFlags(), nullptr});
}

std::optional<uint16_t> X11InputMonitor::virtualKeyCode(unsigned keycode) const {
  for (int group = 0; group < XkbNumKbdGroups; ++group) {
    const KeySym keysym = XkbKeycodeToKeysym(display_, KeyCode(keycode), group, 0);
    if (keysym == NoSymbol) continue;
    if (const std::optional<uint16_t> keyCode = VirtualKeyTable::keyCode(uint32_t(keysym))) return keyCode;
  }
  return std::nullopt;
}

uint64_t X11InputMonitor::heldModifierFlags() const {
  uint64_t flags = 0;
  for (const auto& [keycode, flag] : heldModifiers_) flags |= flag;
  return flags;
}

bool X11InputMonitor::localMouseEvent(QWindow* window, QEvent* event) {
  if (events_.localCount() == 0) return false;
  MouseEvent mouse;
  mouse.window = window;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonRelease: {
      auto* press = static_cast<QMouseEvent*>(event);
      const bool down =
          event->type() == QEvent::MouseButtonPress || event->type() == QEvent::NonClientAreaMouseButtonPress;
      mouse.kind = down ? kMouseDown : kMouseUp;
      mouse.button = press->button() == Qt::RightButton    ? kRightButton
                     : press->button() == Qt::MiddleButton ? kMiddleButton
                                                           : kLeftButton;
      mouse.position = press->globalPosition();
      break;
    }
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      if (move->buttons() == Qt::NoButton) return false;
      mouse.kind = kMouseDragged;
      mouse.button = 0;
      mouse.position = move->globalPosition();
      break;
    }
    case QEvent::Wheel:
      mouse.kind = kMouseScroll;
      mouse.button = kFirstScrollButton;
      mouse.position = static_cast<QWheelEvent*>(event)->globalPosition();
      break;
    default:
      return false;
  }
  return events_.dispatchLocal(mouse);
}

bool X11InputMonitor::localKeyEvent(QWindow* window, QEvent* event) {
  if (keyEvents_.localCount() == 0) return false;
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const bool press = event->type() == QEvent::KeyPress;
  uint64_t flags = modifierFlagsOf(key->modifiers());
  if (const uint64_t flag = modifierFlagOfKeysym(KeySym(key->nativeVirtualKey()))) {
    // Qt reports the modifiers as they were before a modifier key went down or up.
    flags = press ? (flags | flag) : (flags & ~flag);
    return keyEvents_.dispatchLocal(KeyEvent{KeyEvent::Kind::flagsChanged, 0, flags, window});
  }
  const std::optional<uint16_t> keyCode = display_ && key->nativeScanCode()
                                              ? virtualKeyCode(key->nativeScanCode())
                                              : VirtualKeyTable::keyCode(key->nativeVirtualKey());
  if (!keyCode) return false;
  return keyEvents_.dispatchLocal(KeyEvent{press ? KeyEvent::Kind::down : KeyEvent::Kind::up, *keyCode, flags, window});
}

bool X11InputMonitor::eventFilter(QObject* watched, QEvent* event) {
  if (auto* window = qobject_cast<QWindow*>(watched); window && localMouseEvent(window, event)) return true;
  // Like presses, each key reaches the filter for its QWindow and again for the focus widget.
  if (auto* window = qobject_cast<QWindow*>(watched); window && localKeyEvent(window, event)) return true;
  if (event->type() == QEvent::KeyPress) {
    // Like presses, each key reaches the filter for its QWindow and again for the focus widget.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || keys_.localCount() == 0) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The key's symbol in the group in force names a letter key only while a Latin layout is in
    // force: the key itself names it in every layout.
    const std::optional<uint16_t> keyCode = display_ && key->nativeScanCode()
                                                ? virtualKeyCode(key->nativeScanCode())
                                                : VirtualKeyTable::keyCode(key->nativeVirtualKey());
    if (!keyCode) return false;
    return keys_.dispatchLocal(KeyDown{*keyCode, modifierFlagsOf(key->modifiers()), window});
  }
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::NonClientAreaMouseButtonPress) {
    return false;
  }
  // Each press reaches the filter once for its QWindow and again for its widgets: count the window's.
  auto* window = qobject_cast<QWindow*>(watched);
  if (!window) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
  if (mice_.localCount() == 0) return false;
  return mice_.dispatchLocal(MouseDown{mouse->button() == Qt::RightButton, mouse->globalPosition(), window});
}

}  // namespace zq::platform
