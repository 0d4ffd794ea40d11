/*
 * Carries out the status menu's window actions. Each settings window is built on its first open
 * from the delegate's services, given this handler's scheduler and fallback activation policy, and
 * then kept and shown again. Every open also schedules the menu's close for a later loop turn.
 * tooltipPresentationAnchor tries the status item's registered anchor, then the active window,
 * then any visible top-level window.
 */
#include "app/shell/MenuHandler.h"

#include <QApplication>

#include "app/tooltips/TooltipAnchorRegistry.h"
#include "app/tooltips/TooltipWindow.h"
#include "platform/desktop/Screens.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

MenuHandler::MenuHandler(platform::Scheduler& scheduler, std::function<void()> closeStatusMenu)
    : scheduler_(scheduler), closeStatusMenu_(std::move(closeStatusMenu)) {}

namespace {

// A card points down at an icon in a top bar and up at one in a panel at the bottom.
TooltipArrowEdge statusItemArrowEdge(const TooltipAnchorTarget& anchor, const platform::Screens* screens) {
  // With no screens to measure against, the card points down, as for a top bar.
  if (!screens) return TooltipArrowEdge::bottom;
  if (const std::optional<TooltipAnchorGeometry> geometry = anchor.geometry(*screens)) {
    const QPointF centre = geometry->screenRect.center();
    if (const std::optional<platform::ScreenInfo> screen = screens->screenContaining(centre)) {
      // The placement space grows upwards: the lower half has the smaller y.
      if (centre.y() < screen->frame.center().y()) return TooltipArrowEdge::top;
    }
  }
  return TooltipArrowEdge::bottom;
}

bool isWindowAnchor(const QWidget* window) {
  // Guided tooltip windows are skipped, so a card never anchors to another card.
  return window && window->isVisible() && !qobject_cast<const TooltipWindow*>(window);
}

}  // namespace

std::optional<MenuHandler::TooltipPresentationAnchor> MenuHandler::tooltipPresentationAnchor() const {
  if (statusItem && tooltipAnchors) {
    const std::optional<TooltipAnchorData> entry = tooltipAnchors->lookup(TooltipAnchorID::menuBarStatusItem);
    if (entry && entry->viewBox) {
      const TooltipAnchorTarget target = entry->viewBox->target();
      // A status item that is registered but not on screen falls through to the windows below.
      if (target.isOnScreen()) return TooltipPresentationAnchor{target, statusItemArrowEdge(target, screens)};
    }
  }
  if (QWidget* key = QApplication::activeWindow(); isWindowAnchor(key)) {
    return TooltipPresentationAnchor{TooltipAnchorTarget::widget(key), TooltipArrowEdge::top};
  }
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (isWindowAnchor(window)) {
      return TooltipPresentationAnchor{TooltipAnchorTarget::widget(window), TooltipArrowEdge::top};
    }
  }
  return std::nullopt;
}

void MenuHandler::openBundleIDManagement() {
  closeStatusMenuAsync();
  // Built once and then reused, so later opens show the same window with its state.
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
  // ownActivationPolicy_ is declared before the controllers, so it is destroyed after them and
  // outlives the windows built from these services.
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
