/*
 * Builds the strategy window once and keeps it. It uses the injected file chooser, or owns a
 * QtConfigurationFileChooser, and falls back to the shared BundleIDConfigurationService store. It
 * then copies the services into the view model, centres the window at kContentSize and gives it to
 * a presenter, to which show delegates.
 */
#include "app/settings/BundleIDManagementWindowController.h"

#include "app/preferences/BundleIDConfigurationService.h"
#include "app/settings/BundleIDManagementWindow.h"
#include "app/settings/QtConfigurationFileChooser.h"
#include "app/settings/SettingsWindowGeometry.h"
#include "app/settings/SettingsWindowPresenter.h"

namespace zq {

BundleIDManagementWindowController::BundleIDManagementWindowController(const SettingsWindowServices& services) {
  // Checked only in debug builds; workspace and currentHostKey are passed on without a check.
  Q_ASSERT(services.scheduler && services.preferences && services.notifications && services.activationPolicy);
  ConfigurationFileChooser* chooser = services.fileChooser;
  if (!chooser) {
    // ownChooser_ is declared before window_, so it is destroyed after the window that holds a
    // reference to it.
    ownChooser_ = std::make_unique<QtConfigurationFileChooser>();
    chooser = ownChooser_.get();
  }
  BundleIDManagementViewModel::Services model;
  model.store =
      services.bundleIDConfiguration ? services.bundleIDConfiguration : &BundleIDConfigurationService::shared();
  model.scheduler = services.scheduler;
  model.notifications = services.notifications;
  model.preferences = services.preferences;
  model.workspace = services.workspace;
  model.currentHostKey = services.currentHostKey;
  window_ = std::make_unique<BundleIDManagementWindow>(std::move(model), *chooser);
  window_->setWindowTitle(BundleIDManagementWindow::kTitle);
  placeCentred(*window_, kContentSize);
  // The presenter keeps references to the window, the activation policy and the scheduler.
  presenter_ = std::make_unique<SettingsWindowPresenter>(*window_, *services.activationPolicy, *services.scheduler);
}

BundleIDManagementWindowController::~BundleIDManagementWindowController() = default;

void BundleIDManagementWindowController::show() { presenter_->show(); }

}  // namespace zq
