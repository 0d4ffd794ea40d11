#pragma once

#include <functional>

#include "app/backend/UsageEventReporter.h"

namespace zq {

namespace platform {
class Scheduler;
class NotificationCenter;
class Screens;
class Panels;
class InputMonitor;
class Workspace;
class ActivationPolicy;
}  // namespace platform
class BackendAPI;
class TooltipChainManager;
class TooltipManager;

// What the send-feedback window works with: the composition root's adapters, fakes in tests.
struct SendFeedbackWindowServices {
  platform::Scheduler* scheduler = nullptr;
  // What the message editor listens to (guided tooltips and overlays showing and hiding).
  platform::NotificationCenter* notifications = nullptr;
  platform::Screens* screens = nullptr;
  // For the category menu's panel.
  platform::Panels* panels = nullptr;
  platform::InputMonitor* inputMonitor = nullptr;
  platform::Workspace* workspace = nullptr;  // may be null
  platform::ActivationPolicy* activationPolicy = nullptr;
  // The backend client feedback goes to; asked when the person sends. None: nothing is sent.
  std::function<BackendAPI*()> backend;
  // Usage events, and the application the feedback is about.
  UsageEventReporter events;
  // The guided-tooltip manager and tour runner of the form's help button (see
  // SendFeedbackPanel::Services).
  TooltipManager* tooltipManager = nullptr;
  TooltipChainManager* chainManager = nullptr;
};

}  // namespace zq
