#pragma once

class QWidget;

namespace zq::platform {

// Virtual desktops (workspaces) of the window manager. Main thread only.
class VirtualDesktops {
 public:
  virtual ~VirtualDesktops() = default;

  // Keeps the top-level window on every desktop, before or after it is first shown.
  virtual void showOnAllDesktops(QWidget& window) = 0;
};

}  // namespace zq::platform
