#include "platform/x11/X11InputMonitor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

// X11 last: it defines None, Bool, Status and friends.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace zq::platform {

namespace {

constexpr int kLeftButton = 1;
constexpr int kRightButton = 3;

// Whether the point lies on one of our own visible windows.
bool overOwnWindow(QPointF position) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->geometry().contains(position.toPoint())) return true;
  }
  return false;
}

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
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonPress);
  XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  XFlush(display_);
  xiOpcode_ = opcode;
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drainEvents(); });
}

X11InputMonitor::~X11InputMonitor() {
  notifier_.reset();
  if (filtering_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  if (display_) XCloseDisplay(display_);
}

InputMonitor::Token X11InputMonitor::addGlobalMouseDownMonitor(GlobalHandler handler) {
  return handlers_.addGlobal(std::move(handler));
}

InputMonitor::Token X11InputMonitor::addLocalMouseDownMonitor(LocalHandler handler) {
  Token token = handlers_.addLocal(std::move(handler));
  updateFilter();
  return token;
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
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != xiOpcode_) continue;
    if (!XGetEventData(display_, cookie)) continue;
    int button = 0;
    if (cookie->evtype == XI_RawButtonPress) button = static_cast<XIRawEvent*>(cookie->data)->detail;
    XFreeEventData(display_, cookie);
    if (button != kLeftButton && button != kRightButton) continue;
    const QPointF position = QCursor::pos();
    if (overOwnWindow(position)) continue;
    handlers_.dispatchGlobal(MouseDown{button == kRightButton, position, nullptr});
  }
}

bool X11InputMonitor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::NonClientAreaMouseButtonPress) {
    return false;
  }
  // Each press reaches the filter once for its QWindow and again for its widgets: count the window's.
  auto* window = qobject_cast<QWindow*>(watched);
  if (!window) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
  if (handlers_.localCount() == 0) return false;
  return handlers_.dispatchLocal(MouseDown{mouse->button() == Qt::RightButton, mouse->globalPosition(), window});
}

}  // namespace zq::platform
