#include "platform/x11/XTestPointer.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

// X11 headers last: they define None, Bool and friends.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zq::platform {

XTestPointer::~XTestPointer() {
  if (display_) XCloseDisplay(display_);
}

bool XTestPointer::connect() {
  if (display_) return hasXTest_;
  display_ = XOpenDisplay(nullptr);
  if (!display_) return false;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  hasXTest_ = XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor);
  return hasXTest_;
}

int32_t XTestPointer::moveTo(const QString& screenName, QPointF point) {
  QScreen* screen = nullptr;
  for (QScreen* candidate : QGuiApplication::screens()) {
    if (candidate->name() == screenName) {
      screen = candidate;
      break;
    }
  }
  if (!screen) return kNoScreen;
  if (!connect()) return kRefused;
  const double ratio = screen->devicePixelRatio();
  const QPointF global = (QPointF(screen->geometry().topLeft()) + point) * ratio;
  // Screen -1: the screen the pointer is on, which on a desktop with one root window is the only one.
  if (!XTestFakeMotionEvent(display_, -1, int(std::lround(global.x())), int(std::lround(global.y())), CurrentTime)) {
    return kRefused;
  }
  XFlush(display_);
  return 0;
}

}  // namespace zq::platform
