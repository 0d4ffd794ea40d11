#pragma once

#include <functional>

#include "app/backend/UsageEventReporter.h"

class QWidget;

namespace zq {

class DiffOverlayViewModel;
class NetworkStatusMonitor;
namespace platform {
class Scheduler;
class Preferences;
class Pasteboard;
class NotificationCenter;
class InputMonitor;
class HotKeyBackend;
class Screens;
class Panels;
class Workspace;
}  // namespace platform

// Builds the review window's content for the overlay engine: a DiffOverlayView with its actions,
// shortcuts, automatic retry and submenu panels, owning a trait state model read from the shared
// writing preferences.
struct ReviewViewFactory {
  struct Dependencies {
    platform::Scheduler* scheduler = nullptr;
    platform::Preferences* preferences = nullptr;
    platform::Pasteboard* pasteboard = nullptr;
    platform::NotificationCenter* notifications = nullptr;
    platform::InputMonitor* inputMonitor = nullptr;
    NetworkStatusMonitor* network = nullptr;  // none: the shared monitor
    UsageEventReporter::TrackEvent trackEvent;
    // The submenu panels of the writing menus and the segment panel.
    platform::Screens* screens = nullptr;
    platform::Panels* panels = nullptr;
    platform::Workspace* workspace = nullptr;
    // The review chords are grabbed through it while a review shows; none: monitors only.
    platform::HotKeyBackend* hotKeys = nullptr;
  };
  using Factory = std::function<QWidget*(DiffOverlayViewModel& model, bool translucent)>;

  static Factory make(Dependencies dependencies);
};

}  // namespace zq
