#pragma once

#include <optional>

#include "platform/foundation/Scheduler.h"

namespace zq {

// Stand-in for the polish-popover watcher until it exists: records the interval it was started
// with and watches nothing.
class PolishPopoverManagerStandIn {
 public:
  void start(platform::Millis interval) {
    startedInterval = interval;
    ++startCount;
  }
  void clearSnooze() { ++clearSnoozeCount; }

  std::optional<platform::Millis> startedInterval;
  int startCount = 0;
  int clearSnoozeCount = 0;
};

}  // namespace zq
