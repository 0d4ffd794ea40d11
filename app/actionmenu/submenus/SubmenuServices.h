#pragma once

namespace zq {
namespace platform {
class Scheduler;
class Screens;
class Panels;
class InputMonitor;
class Workspace;
}  // namespace platform

// What submenu panels work with: the adapters in the application, fakes in tests.
struct SubmenuServices {
  platform::Scheduler* scheduler = nullptr;
  platform::Screens* screens = nullptr;
  platform::Panels* panels = nullptr;
  platform::InputMonitor* inputMonitor = nullptr;
  platform::Workspace* workspace = nullptr;  // the frontmost application for the log line; may be null
};

}  // namespace zq
