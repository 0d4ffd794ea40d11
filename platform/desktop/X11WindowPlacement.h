#pragma once

#include <QtGui/qwindowdefs.h>
#include <QRect>
#include <optional>

namespace zq::platform {

// What the X server knows about the placement of one of our top-level windows, asked on Qt's own
// connection so our requests are ordered with Qt's (a property written here reaches the server
// before the map request Qt sends afterwards). Does nothing without an X11 display.
class X11WindowPlacement {
 public:
  // Before a managed panel is first mapped: a utility window (window managers keep it where it
  // asks to be and do not place it themselves) that taskbars and pagers leave out.
  static void prepareManagedPanel(WId window);
  // The window's rectangle in root coordinates as the server has it, while it is viewable.
  static std::optional<QRect> viewableFrame(WId window);
};

}  // namespace zq::platform
