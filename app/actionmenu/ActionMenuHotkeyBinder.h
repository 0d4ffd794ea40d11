#pragma once

#include <QMap>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/actionmenu/ActionMenuActions.h"
#include "app/actionmenu/ActionMenuState.h"
#include "app/actionmenu/GlobalHotkeyCenter.h"
#include "app/actionmenu/HotkeyConfigurationService.h"

namespace zq::platform {
class NotificationCenter;
}

namespace zq {

// Registers the two global hot keys from the hot-key configuration, again whenever it changes,
// and decides at every press, through the gates the application gives it, whether to report a
// usage event and run the action, only tell onboarding, or do nothing. Main thread only.
class ActionMenuHotkeyBinder {
 public:
  static const QString kOnboardingShortcutHotkeyCaptured;  // "OnboardingShortcutHotkeyCaptured"
  static const QString kOnboardingShortcutHotkeyReleased;  // "OnboardingShortcutHotkeyReleased"
  static const QString kShortcutKeyUsedEvent;              // "shortcut_key_used"

  struct Gates {
    std::function<bool()> isShortcutBlocked;
    std::function<bool()> isShortcutPractice;
    std::function<ActionMenuState()> menuState;
  };
  // What the binder reaches beyond the configuration and the action table.
  struct Environment {
    platform::HotKeyBackend* hotKeyBackend = nullptr;
    platform::AttentionRequest* attention = nullptr;
    platform::Scheduler* scheduler = nullptr;
    platform::NotificationCenter* notifications = nullptr;
    // Sends a usage event attributed to the application of the moment.
    std::function<void(const QString& event, const QMap<QString, QString>& properties)> reportUsageEvent;
  };

  // Registers the sanitized bindings at once, then once more on the next turn of the main queue
  // and after every change of the configuration.
  ActionMenuHotkeyBinder(HotkeyConfigurationService& configuration, ActionMenuActions actions, Gates gates,
                         Environment environment);
  ~ActionMenuHotkeyBinder();
  ActionMenuHotkeyBinder(const ActionMenuHotkeyBinder&) = delete;
  ActionMenuHotkeyBinder& operator=(const ActionMenuHotkeyBinder&) = delete;

  GlobalHotkeyCenter& hotkeys() { return *hotkeys_; }

  // Our own passive grabs take a registered combination before any window sees it, so a key
  // recorder could never record it: pause() releases every hot key, and resume() registers the
  // configuration's bindings again. Changes of the configuration while paused wait for resume().
  void pause();
  void resume();
  bool isPaused() const { return paused_; }

 private:
  // What every handler captures: the table and gates as start-up gave them.
  struct Context {
    ActionMenuActions actions;
    Gates gates;
    Environment environment;
  };

  void rebindHotkeys(const HotkeyConfigurationService::Table& table);
  void registerHotkeys(const HotkeyConfigurationService::Table& table);
  static bool handlePolishSelectedTextPress(const Context& context, const KeyboardShortcut& shortcut);
  static void handlePolishSelectedTextRelease(const Context& context);
  static bool handleFastPolishPress(const Context& context, const KeyboardShortcut& shortcut);
  static void reportShortcutUsed(const Context& context, ActionType action, const KeyboardShortcut& shortcut);

  HotkeyConfigurationService& configuration_;
  std::shared_ptr<const Context> context_;
  std::unique_ptr<GlobalHotkeyCenter> hotkeys_;
  QMetaObject::Connection cancellable_;
  bool paused_ = false;
  // Deliveries queued on the main loop hold the binder weakly through this.
  std::shared_ptr<ActionMenuHotkeyBinder*> self_;
};

}  // namespace zq
