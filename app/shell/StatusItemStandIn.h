#pragma once

namespace zq {

// Stand-in for the status item and its menu until they exist: nothing appears in the tray.
class StatusItemStandIn {
 public:
  void setup() { isSetUp = true; }
  void cancelMenuTracking() { ++menuTrackingCancelCount; }
  void buildActionMenu() { ++menuBuildCount; }
  void performClick() { ++clickCount; }
  void dismissAllSubmenus() { ++submenuDismissCount; }

  bool isSetUp = false;
  int menuTrackingCancelCount = 0;
  int menuBuildCount = 0;
  int clickCount = 0;
  int submenuDismissCount = 0;
};

}  // namespace zq
