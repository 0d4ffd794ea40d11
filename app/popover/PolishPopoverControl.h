#pragma once

#include "platform/foundation/Scheduler.h"

namespace zq {

// What the application shell asks of the polish button: start watching at launch, and end a
// snooze from the status menu.
class PolishPopoverControl {
 public:
  virtual ~PolishPopoverControl() = default;
  virtual void start(platform::Millis interval) = 0;
  virtual void clearSnooze() = 0;
};

}  // namespace zq
