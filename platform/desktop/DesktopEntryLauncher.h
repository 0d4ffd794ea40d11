#pragma once

#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/LaunchResult.h"

namespace zq::platform {

// Starts an installed application from its desktop file the way the desktop does: GIO builds the
// argument vector (no shell of ours), wraps Terminal=true programs in a terminal and starts
// DBusActivatable ones over the session bus.
class DesktopEntryLauncher {
 public:
  // A failure carries GIO's own message; an entry without a readable desktop file says so.
  static LaunchResult launch(const DesktopEntry& entry);
};

}  // namespace zq::platform
