#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

#include "app/backend/UsageEventReporter.h"

class QWidget;

namespace zq::platform {
class ActivationPolicy;
class InputMonitor;
class KeyboardSynth;
class NotificationCenter;
class Panels;
class Preferences;
class Scheduler;
class Workspace;
}  // namespace zq::platform

namespace zq {

class HotkeyConfigurationService;
class LaunchTileDiscovery;

// What onboarding is built from. The composition root wires the shared services; tests wire
// fakes. A missing function does nothing (or answers false); the pointers marked required must be
// set.
struct OnboardingServices {
  platform::Scheduler* scheduler = nullptr;                // required
  platform::NotificationCenter* notifications = nullptr;   // required
  platform::Preferences* preferences = nullptr;            // required
  platform::ActivationPolicy* activationPolicy = nullptr;  // required
  platform::Workspace* workspace = nullptr;                // required
  // Rounds the window (a mask where nothing composites); null: square corners.
  platform::Panels* panels = nullptr;
  // Keys of our windows and of other applications while steps three and four track them, and the
  // state of the keys right now; null: no tracking beyond the hot-key notifications.
  platform::InputMonitor* inputMonitor = nullptr;
  platform::KeyboardSynth* keyboard = nullptr;
  // The polish shortcut shown and practised; null: the shared configuration.
  HotkeyConfigurationService* hotkeyConfiguration = nullptr;
  // The last step's tiles; null: the step shows none.
  LaunchTileDiscovery* launchTiles = nullptr;
  qint64 processIdentifier = 0;  // ours, to bring our own windows forward

  // Whether this process may use the accessibility interface, asking with the desktop's prompt
  // when `prompt` is set; and where the person switches it on.
  std::function<bool(bool prompt)> isAccessibilityTrusted;
  std::function<void()> openAccessibilitySettings;
  // Whether our tray icon sits in a panel along the bottom of its screen; none: a top panel.
  std::function<bool()> isTrayAtBottom;

  UsageEventReporter::TrackEvent trackEvent;
  // Closes the guided tooltip if one shows (harmless when none does or one is closing).
  std::function<void()> dismissTooltip;
  // The two requests onboarding makes of the application shell; the reasons are for its logs.
  std::function<void(const QString& reason)> requestCancelPendingOnboardingTooltip;
  std::function<void(const QString& reason)> requestPostOnboardingTooltipReset;
  // Marks the last step's tile panel as the guided tour's anchor for that step; none: unmarked.
  std::function<void(QWidget& panel)> markStepFiveAnchor;
};

}  // namespace zq
