#pragma once

#include <functional>
#include <memory>

#include "app/shell/BundleIDManagementWindowControllerStandIn.h"
#include "app/shell/HotkeySettingsWindowControllerStandIn.h"

namespace zq {

namespace platform {
class Scheduler;
class StatusItem;
}  // namespace platform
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

  void openBundleIDManagement();
  void openHotkeySettings();
  // Closes the status menu on the next turn of the main loop.
  void closeStatusMenuAsync();

  BundleIDManagementWindowControllerStandIn* bundleIDManagementController() const {
    return bundleIDManagementController_.get();
  }
  HotkeySettingsWindowControllerStandIn* hotkeySettingsController() const { return hotkeySettingsController_.get(); }

 private:
  platform::Scheduler& scheduler_;
  std::function<void()> closeStatusMenu_;
  std::unique_ptr<BundleIDManagementWindowControllerStandIn> bundleIDManagementController_;
  std::unique_ptr<HotkeySettingsWindowControllerStandIn> hotkeySettingsController_;
};

}  // namespace zq
