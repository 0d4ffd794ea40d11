#pragma once

#include <functional>
#include <memory>

#include "app/settings/BundleIDManagementWindowController.h"
#include "app/settings/HotkeySettingsWindowController.h"
#include "app/settings/SettingsWindowServices.h"
#include "platform/desktop/RecordedActivationPolicy.h"

namespace zq {

namespace platform {
class Scheduler;
class StatusItem;
}  // namespace platform
class ActionMenuHotkeyBinder;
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
