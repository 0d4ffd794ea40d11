#pragma once

namespace zq {

// Stand-in for the guided-tooltip manager until guided tooltips exist: keeps the manager's
// window and dismissal flags and records calls. `dismiss` ignores a call while a dismissal runs
// or when there is no window, as the manager does.
class TooltipManagerStandIn {
 public:
  // Shows a tooltip: an existing window is dismissed first. Answers false when the old window
  // could not be dismissed, so no new tooltip can show.
  bool show() {
    ++showCallCount;
    if (hasTooltipWindow) dismiss();
    if (hasTooltipWindow) return false;
    hasTooltipWindow = true;
    ++shownCount;
    return true;
  }

  void dismiss() {
    ++dismissCallCount;
    if (!hasTooltipWindow || isDismissing) return;
    isDismissing = true;
    hasTooltipWindow = false;  // the window is closed and dropped
    isDismissing = false;
    ++dismissedCount;
  }

  bool hasTooltipWindow = false;
  bool isDismissing = false;
  int showCallCount = 0;
  int shownCount = 0;
  int dismissCallCount = 0;
  int dismissedCount = 0;
};

}  // namespace zq
