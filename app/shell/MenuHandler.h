#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/settings/BundleIDManagementWindowController.h"
#include "app/settings/HotkeySettingsWindowController.h"
#include "app/settings/SettingsWindowServices.h"
#include "app/tooltips/TooltipAnchorTarget.h"
#include "app/tooltips/TooltipArrowEdge.h"
#include "platform/desktop/RecordedActivationPolicy.h"

namespace zq {

namespace platform {
class Scheduler;
class Screens;
class StatusItem;
}  // namespace platform
class ActionMenuHotkeyBinder;
class TooltipAnchorRegistry;
class UndoManagerService;

// The delegate's companion for the status menu: keeps the status item, opens the two settings
// windows (each made once, then reused) and closes the status menu one main-loop turn after
// they were asked to show, so the window is up before the menu is torn down. Main thread only.
class MenuHandler {
 public:
  // `closeStatusMenu` cancels the menu's tracking and cleans up after it; it holds the delegate
  // weakly and does nothing once the delegate is gone.
  MenuHandler(platform::Scheduler& scheduler, std::function<void()> closeStatusMenu);

  // Set by the status item's set-up.
  platform::StatusItem* statusItem = nullptr;
  // Where the status item's anchor is registered, and the screens it is measured on; set by the
  // delegate.
  TooltipAnchorRegistry* tooltipAnchors = nullptr;
  const platform::Screens* screens = nullptr;
  // The record of replaced texts that tells whether anything can be undone.
  UndoManagerService* undoManagerService = nullptr;
  // What the settings windows are built from (the scheduler is this handler's own), and the hot
  // keys the keyboard-shortcuts window pauses while it records; both set by the delegate.
  SettingsWindowServices settingsWindows;
  std::function<ActionMenuHotkeyBinder*()> hotkeyBinder;

  void openBundleIDManagement();
  void openHotkeySettings();
  // Closes the status menu on the next turn of the main loop.
  void closeStatusMenuAsync();

  // What a guided tooltip points at when its own anchor cannot be found.
  struct TooltipPresentationAnchor {
    TooltipAnchorTarget anchor;
    TooltipArrowEdge arrowEdge = TooltipArrowEdge::top;
  };
  // The first that is on screen: the status item's icon while the tray tells where it is (card
  // under it, or over it for a panel in the lower half of its screen); the window with the
  // keyboard focus; the first visible top-level window that is not a guided tooltip (one about to
  // be dismissed is no anchor); else nothing.
  std::optional<TooltipPresentationAnchor> tooltipPresentationAnchor() const;

  BundleIDManagementWindowController* bundleIDManagementController() const {
    return bundleIDManagementController_.get();
  }
  HotkeySettingsWindowController* hotkeySettingsController() const { return hotkeySettingsController_.get(); }

 private:
  platform::Scheduler& scheduler_;
  SettingsWindowServices windowServices();

  std::function<void()> closeStatusMenu_;
  // Used when the delegate was given no activation policy.
  platform::RecordedActivationPolicy ownActivationPolicy_;
  std::unique_ptr<BundleIDManagementWindowController> bundleIDManagementController_;
  std::unique_ptr<HotkeySettingsWindowController> hotkeySettingsController_;
};

}  // namespace zq
