#pragma once

class QWidget;

namespace zq::platform {

// The windows of ours a person sees on screen. Not among them: the tray icon's own window,
// which Qt keeps visible (embedded in the panel) on XEmbed trays for the whole run.
class OwnVisibleWindows {
 public:
  OwnVisibleWindows() = delete;

  // Whether any top-level window of this application is on screen.
  static bool any();
  // Whether `window` is the XEmbed tray icon's window.
  static bool isTrayIconWindow(const QWidget& window);
};

}  // namespace zq::platform
