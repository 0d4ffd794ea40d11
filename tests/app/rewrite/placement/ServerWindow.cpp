/*
 * Answers questions about X11 windows by asking the X server directly over an Xlib connection,
 * opened at construction and closed at destruction. Each query checks that connection first and
 * gives an empty answer without it. A window that is gone between requests also gives an empty
 * answer, because a no-op error handler is installed. It reads viewability and root-relative
 * frames, window-manager hints, EWMH atom lists and the pointer position, and it can ask the
 * window manager to move a window as a pager would.
 */
#include "tests/app/rewrite/placement/ServerWindow.h"

// X11 last: it defines None, Bool and friends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zq::testsupport {

namespace {
Display* dpy(void* display) { return static_cast<Display*>(display); }
// A window gone between two requests answers BadWindow: that is an answer here, not an error.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

ServerWindow::ServerWindow() {
  // A null name opens the display that DISPLAY names.
  display_ = XOpenDisplay(nullptr);
  // The handler is process-wide and is set only once a connection exists.
  if (display_) XSetErrorHandler(ignoreErrors);
}

ServerWindow::~ServerWindow() {
  if (display_) XCloseDisplay(dpy(display_));
}

std::optional<QRect> ServerWindow::viewableFrame(std::uintptr_t window) const {
  if (!display_ || !window) return std::nullopt;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy(display_), Window(window), &attributes)) return std::nullopt;
  // An unmapped window, or a mapped one under an unmapped ancestor, counts as having no frame.
  if (attributes.map_state != IsViewable) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = 0;
  // Translating the window's own origin into root coordinates gives its on-screen position even
  // after a manager has reparented it into a frame.
  if (!XTranslateCoordinates(dpy(display_), Window(window), DefaultRootWindow(dpy(display_)), 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  return QRect(x, y, attributes.width, attributes.height);
}

std::optional<ServerWindow::NormalHints> ServerWindow::normalHints(std::uintptr_t window) const {
  if (!display_) return std::nullopt;
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(dpy(display_), Window(window), &hints, &supplied)) return std::nullopt;
  // USPosition marks a position the user asked for and PPosition one the program chose; both flags
  // are reported along with the stored point.
  return NormalHints{(hints.flags & USPosition) != 0, (hints.flags & PPosition) != 0, QPoint(hints.x, hints.y)};
}

QStringList ServerWindow::atomList(std::uintptr_t window, const char* property) const {
  QStringList names;
  if (!display_) return names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(dpy(display_), property, False);
  // At most 64 32-bit items are read, so a longer list comes back cut short.
  if (XGetWindowProperty(dpy(display_), Window(window), name, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) != Success) {
    return names;
  }
  // Format-32 items arrive as Atom, which is long-sized in Xlib, hence the cast.
  if (data && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* text = XGetAtomName(dpy(display_), atoms[i]);
      if (text) names << QString::fromLatin1(text);
      XFree(text);
    }
  }
  if (data) XFree(data);
  return names;
}

QStringList ServerWindow::windowTypes(std::uintptr_t window) const { return atomList(window, "_NET_WM_WINDOW_TYPE"); }

QStringList ServerWindow::states(std::uintptr_t window) const { return atomList(window, "_NET_WM_STATE"); }

bool ServerWindow::hasTransientFor(std::uintptr_t window) const {
  if (!display_) return false;
  Window target = 0;
  // A hint that points at no window counts as none.
  return XGetTransientForHint(dpy(display_), Window(window), &target) && target != 0;
}

QPoint ServerWindow::pointer() const {
  if (!display_) return {};
  Window root = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned int mask = 0;
  // The return value is ignored, so a failed query leaves the zeros and the answer is the origin.
  XQueryPointer(dpy(display_), DefaultRootWindow(dpy(display_)), &root, &child, &rootX, &rootY, &x, &y, &mask);
  return QPoint(rootX, rootY);
}

void ServerWindow::requestMove(std::uintptr_t window, QPoint position) const {
  if (!display_) return;
  // _NET_MOVERESIZE_WINDOW with static gravity and only x and y given, source "pager".
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(window);
  event.xclient.message_type = XInternAtom(dpy(display_), "_NET_MOVERESIZE_WINDOW", False);
  event.xclient.format = 32;
  // Bits 8 and 9 flag that x and y are supplied, and 2 in bits 12–13 names the source as a pager.
  event.xclient.data.l[0] = StaticGravity | (1L << 8) | (1L << 9) | (2L << 12);
  event.xclient.data.l[1] = position.x();
  event.xclient.data.l[2] = position.y();
  // Sent to the root with substructure masks, the route EWMH uses for requests the window manager
  // handles.
  XSendEvent(dpy(display_), DefaultRootWindow(dpy(display_)), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  // Flushes and waits, so the request has reached the server when this returns.
  XSync(dpy(display_), False);
}

}  // namespace zq::testsupport
