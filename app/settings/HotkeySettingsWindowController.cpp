/*
 * Builds the shortcuts view once, using the injected hotkey configuration or the shared one. It
 * fixes the view's size to kContentSize, centres it, and hands it to a SettingsWindowPresenter,
 * through which every show goes.
 */
#include "app/settings/HotkeySettingsWindowController.h"

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/settings/HotkeySettingsView.h"
#include "app/settings/SettingsWindowGeometry.h"
#include "app/settings/SettingsWindowPresenter.h"

namespace zq {

HotkeySettingsWindowController::HotkeySettingsWindowController(const SettingsWindowServices& services,
                                                               ActionMenuHotkeyBinder* binder) {
  // scheduler and activationPolicy are dereferenced for the presenter below, so both must be set;
  // the other services may be null.
  Q_ASSERT(services.scheduler && services.activationPolicy);
  HotkeyConfigurationService& configuration =
      services.hotkeyConfiguration ? *services.hotkeyConfiguration : HotkeyConfigurationService::shared();
  window_ = std::make_unique<HotkeySettingsView>(configuration, binder);
  window_->setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
  window_->setFixedSize(kContentSize);
  placeCentred(*window_, kContentSize);
  // Created after the view because it installs an event filter on it; it is declared after
  // window_, so it is destroyed first.
  presenter_ = std::make_unique<SettingsWindowPresenter>(*window_, *services.activationPolicy, *services.scheduler);
}

HotkeySettingsWindowController::~HotkeySettingsWindowController() = default;

void HotkeySettingsWindowController::show() { presenter_->show(); }

}  // namespace zq
