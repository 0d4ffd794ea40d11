#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace zq::platform {
class ActivationPolicy;
class NotificationCenter;
class Preferences;
class Scheduler;
class Workspace;
}  // namespace zq::platform

namespace zq {

class ActionMenuHotkeyBinder;
class BundleIDConfigurationService;
class ConfigurationFileChooser;
class HotkeyConfigurationService;

// What the two settings windows are built from. Null stores mean the shared instances; a null
// chooser means the desktop's file dialogs.
struct SettingsWindowServices {
  platform::Scheduler* scheduler = nullptr;
  platform::Preferences* preferences = nullptr;
  platform::NotificationCenter* notifications = nullptr;
  platform::Workspace* workspace = nullptr;
  platform::ActivationPolicy* activationPolicy = nullptr;
  BundleIDConfigurationService* bundleIDConfiguration = nullptr;
  HotkeyConfigurationService* hotkeyConfiguration = nullptr;
  ConfigurationFileChooser* fileChooser = nullptr;
  // The configuration key of the frontmost application; absent: none.
  std::function<std::optional<QString>()> currentHostKey;
};

}  // namespace zq
