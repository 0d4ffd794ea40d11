#include "app/shell/MenuHandler.h"

#include "platform/foundation/Scheduler.h"

namespace zq {

MenuHandler::MenuHandler(platform::Scheduler& scheduler, std::function<void()> closeStatusMenu)
    : scheduler_(scheduler), closeStatusMenu_(std::move(closeStatusMenu)) {}

void MenuHandler::openBundleIDManagement() {
  closeStatusMenuAsync();
  if (!bundleIDManagementController_) {
    bundleIDManagementController_ = std::make_unique<BundleIDManagementWindowController>(windowServices());
  }
  bundleIDManagementController_->show();
}

void MenuHandler::openHotkeySettings() {
  closeStatusMenuAsync();
  if (!hotkeySettingsController_) {
    hotkeySettingsController_ =
        std::make_unique<HotkeySettingsWindowController>(windowServices(), hotkeyBinder ? hotkeyBinder() : nullptr);
  }
  hotkeySettingsController_->show();
}

SettingsWindowServices MenuHandler::windowServices() {
  SettingsWindowServices services = settingsWindows;
  services.scheduler = &scheduler_;
  if (!services.activationPolicy) services.activationPolicy = &ownActivationPolicy_;
  return services;
}

void MenuHandler::closeStatusMenuAsync() {
  // The block holds only the closing function, which itself checks that the delegate is alive.
  std::function<void()> close = closeStatusMenu_;
  scheduler_.async([close]() {
    if (close) close();
  });
}

}  // namespace zq
