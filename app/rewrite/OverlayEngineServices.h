#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zq {

class DiffOverlayViewModel;
namespace ax {
class System;
}
namespace platform {
class Scheduler;
class NotificationCenter;
class Screens;
class Panels;
class InputMonitor;
class Workspace;
}  // namespace platform

// What the overlay engine works with. The composition root passes the Linux adapters, tests the
// fakes; the hooks are set by the app shell and the hover help and do nothing while unset.
struct OverlayEngineServices {
  platform::Scheduler* scheduler = nullptr;
  platform::NotificationCenter* notifications = nullptr;
  platform::Screens* screens = nullptr;
  platform::Panels* panels = nullptr;
  platform::InputMonitor* inputMonitor = nullptr;
  platform::Workspace* workspace = nullptr;  // the frontmost application for log lines; may be null
  ax::System* accessibility = nullptr;       // the visual annotator's reads; may be null

  // The shell's step after every review-window update: close the status menu, dismiss the
  // submenus, hide the activity window with the reason "diffOverlayPresent".
  std::function<void()> reviewWindowPresented;
  // Builds the review window's content for a new model; translucent tells whether the desktop
  // composites window alpha. Unset, a plain title-and-status view stands in.
  std::function<QWidget*(DiffOverlayViewModel& model, bool translucent)> makeReviewView;
  // Hides the hover-help bubble.
  std::function<void()> hideHoverHelp;
  // Developer trace of the review window's placement; empty leaves it off.
  QString debugTraceFile;
};

}  // namespace zq
