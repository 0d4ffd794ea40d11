#pragma once

#include "platform/desktop/VirtualDesktops.h"

namespace zq::platform {

// EWMH: a window not yet mapped gets "_NET_WM_STATE_STICKY" and "_NET_WM_DESKTOP" 0xFFFFFFFF
// (Qt keeps state atoms it did not set when it maps the window); a mapped one asks the window
// manager through the root window's client messages. Does nothing without an X display.
class X11VirtualDesktops final : public VirtualDesktops {
 public:
  void showOnAllDesktops(QWidget& window) override;
};

}  // namespace zq::platform
