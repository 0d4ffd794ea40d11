#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "app/feedback/SendFeedbackWindowServices.h"
#include "app/shell/StatusItemAnchor.h"
#include "app/shell/StatusMenuServices.h"
#include "platform/x11/RunningApplication.h"

namespace zq {

namespace platform {
class Scheduler;
class Preferences;
class NotificationCenter;
class Workspace;
class HotKeyBackend;
class AttentionRequest;
class Pasteboard;
class Screens;
class Panels;
class ActivationPolicy;
class Pointer;
}  // namespace platform
class ActivityWindowPresenter;
class BundleIDConfigurationService;
class ConfigurationFileChooser;
class FocusLogger;
class OnboardingControl;
class PolishPopoverControl;
class HotkeyConfigurationService;
class UndoManagerService;

// What the application delegate needs from the rest of the program. The composition root wires
// the shared services; tests wire fakes. A missing function does nothing (or answers nothing).
struct AppDelegateServices {
  platform::Scheduler* scheduler = nullptr;
  platform::Preferences* preferences = nullptr;
  platform::NotificationCenter* notifications = nullptr;
  platform::Workspace* workspace = nullptr;
  FocusLogger* focusLogger = nullptr;
  // Global hot keys; without a backend none are bound.
  platform::HotKeyBackend* hotKeyBackend = nullptr;
  platform::AttentionRequest* attentionRequest = nullptr;
  // Null: the shared configuration, made once start-up has passed the single-instance check.
  HotkeyConfigurationService* hotkeyConfiguration = nullptr;
  // The person's clipboard, where the share invitation is copied; null: nothing is copied.
  platform::Pasteboard* pasteboard = nullptr;
  // The texts replaced by applied rewrites (whether a rewrite can be undone); null: none.
  UndoManagerService* undoManagerService = nullptr;

  // The screens and the floating panels guided tooltips are placed on and shown in; both required.
  platform::Screens* screens = nullptr;
  platform::Panels* panels = nullptr;

  // The status item and what its menu shows.
  StatusMenuServices statusMenu;

  // The send-feedback window's ports and backend client; the delegate adds the usage events and
  // the guided-tooltip steps.
  SendFeedbackWindowServices sendFeedbackWindow;

  QString mainBundleIdentifier;
  qint64 processIdentifier = 0;

  // Runs once start-up has passed the single-instance check, so a second copy never builds the
  // shared services (which load files and log).
  std::function<void()> prepareSharedServices;

  // The settings windows: the application's activation policy (null: one the shell keeps), the
  // per-application configuration they edit (null: the shared one), where imports and exports
  // go (null: the desktop's file dialogs) and the configuration key of the frontmost application.
  platform::ActivationPolicy* activationPolicy = nullptr;
  BundleIDConfigurationService* bundleIDConfiguration = nullptr;
  ConfigurationFileChooser* configurationFileChooser = nullptr;
  std::function<std::optional<QString>()> currentHostKey;

  // Onboarding, shared with the menu's open-onboarding action (which works even once the delegate
  // is gone); null: onboarding never opens.
  std::shared_ptr<OnboardingControl> onboarding;

  // The polish button's watcher, shared with the status menu's clear-snooze action (which works
  // even once the delegate is gone); null: nothing watches.
  std::shared_ptr<PolishPopoverControl> polishPopover;

  // Per-application configuration.
  std::function<size_t()> configurationCount;
  std::function<void()> migrateHardcodedStrategies;

  // Writing preferences of the frontmost application.
  std::function<void(const QString& bundleID)> setActiveBundleID;
  std::function<std::optional<QString>()> resolvedBundleID;
  std::function<QString(const QString& bundleID)> bundleDisplayName;
  std::function<void(const QString& bundleID)> applyTraitStates;
  std::function<void(const QString& bundleID)> applyProfession;
  // Switches one trait of the desired set and saves the set.
  std::function<void(const QString& traitID)> toggleDesiredWritingTrait;
  // Starts the professions catalogue refresh; does not wait for it.
  std::function<void()> refreshProfessionsCatalog;

  // Usage events.
  std::function<void(const QString& event, const QMap<QString, QString>& properties,
                     const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName)>
      trackEvent;
  // Asks the usage-event pipeline to turn local reporting on or off; it decides whether it may and
  // reports the change itself. Whether reporting is on is `statusMenu.isTelemetryEnabled`.
  std::function<void(bool enabled, const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName)>
      setLocalTelemetryReportingEnabled;
  // The bounded flush of queued usage events at quit.
  std::function<QCoro::Task<void>()> flushUsageEvents;

  // The application object: end the event loop, whether any of our windows is on screen, and
  // bring this application forward ahead of others.
  std::function<void()> quitApplication;
  // This launch came from the desktop entry's "Keyboard Shortcuts" action: the launch follow-up
  // opens that window.
  bool openKeyboardShortcutsAtLaunch = false;
  std::function<bool()> hasVisibleWindows;
  std::function<void()> activateIgnoringOtherApps;

  // Makes the activity window, once, on its first show; absent: no activity window.
  std::function<std::unique_ptr<ActivityWindowPresenter>()> makeActivityWindow;

  // The overlay engine: whether its review window is open, and the reveal around the status item
  // (focus rectangle in the placement space, on the given screen, for `duration` seconds, then
  // `onDismiss`).
  std::function<bool()> isReviewWindowVisible;
  std::function<void(const platform::ScreenInfo& screen, const QRectF& focusRect, double duration,
                     std::function<void()> onDismiss)>
      showMenuBarFocus;
  // Moves the person's pointer for the status item's reveal; null: every move fails as for a
  // screen that is gone.
  platform::Pointer* pointer = nullptr;
  // Where the status item is on screen; nothing when the tray gives no geometry.
  std::function<std::optional<StatusItemAnchor>()> statusItemAnchor;

  // The rewrite pipeline: whether this process may read other applications' text (asking the
  // person when prompt is set), starting a polish request, and the application that came forward.
  std::function<bool(bool prompt)> isAccessibilityTrusted;
  std::function<void(bool autoReplace, bool allowClipboard, bool forceClipboard, bool useExistingClipboard)>
      triggerRewrite;
  std::function<void(const platform::RunningApplication& application)> updateLastTargetApp;
  // Writes the focused element of the frontmost application, its parent and their children to
  // the log (text as lengths only).
  std::function<void()> debugDumpFocusedElement;

  // Pages opened from the status menu; an address that does not parse opens nothing.
  QString privacyPolicyAddress = QString::fromUtf8(platform::BuildInfo::kPrivacyPolicyUrl);
  QString termsAddress = QString::fromUtf8(platform::BuildInfo::kTermsUrl);

  // Registers a handler for "the user session became active"; absent where the session state
  // cannot be watched, and then nothing is registered.
  std::function<void(std::function<void()> handler)> observeSessionBecameActive;
};

}  // namespace zq
