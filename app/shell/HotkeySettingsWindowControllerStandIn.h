#pragma once

namespace zq {

// Stand-in for the hot-key settings window until the settings windows exist: counts the times it
// was asked to show.
class HotkeySettingsWindowControllerStandIn {
 public:
  void show() { ++showCount; }

  int showCount = 0;
};

}  // namespace zq
