/*
 * Makes a Qt widget's X11 window appear on every virtual desktop using the EWMH sticky state and
 * `_NET_WM_DESKTOP`. It works on Qt's own display connection. Before the window is shown, it
 * writes the properties directly, and the window manager reads them when it maps the window. After
 * that, it sends client messages to the root window instead.
 */
#include "platform/desktop/X11VirtualDesktops.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

// X11 last: it defines None, Bool, Status and friends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zq::platform {

namespace {

// "All desktops" as _NET_WM_DESKTOP gives it.
constexpr unsigned long kAllDesktops = 0xFFFFFFFFUL;
constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;

// Qt's own connection, so our requests are ordered with its map request.
Display* qtDisplay() {
  // On a non-X11 platform, or without an application, this returns null and `showOnAllDesktops`
  // does nothing.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

void sendToRoot(Display* display, Window window, Atom type, const long (&data)[5]) {
  // The event is zero-initialised, so unused fields such as `data.l[4]` and `serial` are zero.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  // Window managers select substructure redirect on the root window, so this mask delivers the
  // request to them; propagate is False.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

void X11VirtualDesktops::showOnAllDesktops(QWidget& window) {
  Display* display = qtDisplay();
  if (!display) return;
  // `winId()` creates the native window if it does not exist yet, so the properties can be set
  // before the first show.
  const Window id = Window(window.winId());
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom sticky = XInternAtom(display, "_NET_WM_STATE_STICKY", False);
  const Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
  // Appending keeps any states already set in `_NET_WM_STATE`; the desktop is replaced outright.
  if (!window.isVisible()) {
    XChangeProperty(display, id, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<const unsigned char*>(&sticky),
                    1);
    XChangeProperty(display, id, desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&kAllDesktops), 1);
  } else {
    // Fields: action add, first property sticky, no second property, source indication 1
    // (application).
    sendToRoot(display, id, state, {kNetWmStateAdd, long(sticky), 0, kSourceApplication, 0});
    sendToRoot(display, id, desktop, {long(kAllDesktops), kSourceApplication, 0, 0, 0});
  }
  // The flush sends the requests now instead of waiting for Qt's next flush.
  XFlush(display);
}

}  // namespace zq::platform
