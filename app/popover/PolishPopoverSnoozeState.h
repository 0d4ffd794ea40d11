#pragma once

#include <QDateTime>

#include "app/popover/PolishPopoverSnoozeOption.h"

namespace zq {

// A snooze that is still running: its option and when it ends.
struct PolishPopoverSnoozeState {
  PolishPopoverSnoozeOption option;
  QDateTime until;
  bool operator==(const PolishPopoverSnoozeState&) const = default;
};

}  // namespace zq
