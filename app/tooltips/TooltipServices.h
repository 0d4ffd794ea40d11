#pragma once

namespace zq {

namespace platform {
class Scheduler;
class NotificationCenter;
class Screens;
class Panels;
}  // namespace platform

// The ports the tooltip managers run on; all are required and outlive the managers.
struct TooltipServices {
  platform::Scheduler* scheduler = nullptr;
  platform::NotificationCenter* notifications = nullptr;
  const platform::Screens* screens = nullptr;
  platform::Panels* panels = nullptr;
};

}  // namespace zq
