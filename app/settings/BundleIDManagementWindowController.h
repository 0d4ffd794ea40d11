#pragma once

#include <QSize>
#include <memory>

#include "app/settings/SettingsWindowServices.h"

namespace zq {

class BundleIDManagementWindow;
class ConfigurationFileChooser;
class SettingsWindowPresenter;

// Hosts the strategy window: built once, resizable, 1350 × 700 at first and centred; shown in
// front under the regular policy, and kept with its table, sort and search after closing.
class BundleIDManagementWindowController {
 public:
  static constexpr QSize kContentSize{1350, 700};

  explicit BundleIDManagementWindowController(const SettingsWindowServices& services);
  ~BundleIDManagementWindowController();

  void show();
  BundleIDManagementWindow& window() { return *window_; }
  SettingsWindowPresenter& presenter() { return *presenter_; }

 private:
  std::unique_ptr<ConfigurationFileChooser> ownChooser_;
  std::unique_ptr<BundleIDManagementWindow> window_;
  std::unique_ptr<SettingsWindowPresenter> presenter_;
};

}  // namespace zq
