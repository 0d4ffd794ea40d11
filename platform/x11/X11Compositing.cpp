#include "platform/x11/X11Compositing.h"

#include <QByteArray>

// X11 last: it defines None, Bool, Status and friends.
#include <X11/Xlib.h>

namespace zq::platform {

X11Compositing::X11Compositing() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display_));
  selection_ = XInternAtom(display_, name.constData(), False);
}

X11Compositing::~X11Compositing() {
  if (display_) XCloseDisplay(display_);
}

bool X11Compositing::isActive() const { return display_ && XGetSelectionOwner(display_, selection_) != 0; }

}  // namespace zq::platform
