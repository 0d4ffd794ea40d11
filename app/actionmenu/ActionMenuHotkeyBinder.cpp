/*
 * Binds the two global hot keys of the action menu and keeps them in step with the hot-key
 * configuration. The constructor registers the sanitized table at once, then queues the current
 * table and every later one onto the main queue, where rebindHotkeys replaces all registrations
 * unless paused. Handlers capture the shared, immutable Context and their shortcut, so they read
 * the gates at press time and never touch the binder.
 */
#include "app/actionmenu/ActionMenuHotkeyBinder.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

const QString ActionMenuHotkeyBinder::kOnboardingShortcutHotkeyCaptured =
    QStringLiteral("OnboardingShortcutHotkeyCaptured");
const QString ActionMenuHotkeyBinder::kOnboardingShortcutHotkeyReleased =
    QStringLiteral("OnboardingShortcutHotkeyReleased");
const QString ActionMenuHotkeyBinder::kShortcutKeyUsedEvent = QStringLiteral("shortcut_key_used");

ActionMenuHotkeyBinder::ActionMenuHotkeyBinder(HotkeyConfigurationService& configuration, ActionMenuActions actions,
                                               Gates gates, Environment environment)
    : configuration_(configuration),
      context_(std::make_shared<const Context>(Context{std::move(actions), std::move(gates), std::move(environment)})),
      hotkeys_(std::make_unique<GlobalHotkeyCenter>(
          *context_->environment.hotKeyBackend, *context_->environment.scheduler, *context_->environment.attention)),
      self_(std::make_shared<ActionMenuHotkeyBinder*>(this)) {
  hotkeys_->unregisterAll();
  registerHotkeys(HotkeyConfigurationService::sanitize(configuration.shortcuts()).table);

  // Every table is delivered on a later turn of the main queue, starting with the current one.
  platform::Scheduler* scheduler = context_->environment.scheduler;
  // Queued deliveries hold only this weak pointer; once self_ is freed with the binder, lock()
  // fails and a waiting table is dropped.
  std::weak_ptr<ActionMenuHotkeyBinder*> weak = self_;
  auto deliver = [scheduler, weak](const HotkeyConfigurationService::Table& table) {
    scheduler->async([weak, table]() {
      if (std::shared_ptr<ActionMenuHotkeyBinder*> self = weak.lock()) (*self)->rebindHotkeys(table);
    });
  };
  // Kept so the destructor can cut the connection.
  cancellable_ = QObject::connect(&configuration, &HotkeyConfigurationService::shortcutsChanged, deliver);
  // The current table is thus registered a second time, on the next turn of the main queue.
  deliver(configuration.shortcuts());
}

ActionMenuHotkeyBinder::~ActionMenuHotkeyBinder() { QObject::disconnect(cancellable_); }

void ActionMenuHotkeyBinder::pause() {
  // Repeated calls do nothing; paused_ also makes rebindHotkeys drop tables delivered meanwhile.
  if (paused_) return;
  paused_ = true;
  hotkeys_->unregisterAll();
}

void ActionMenuHotkeyBinder::resume() {
  if (!paused_) return;
  paused_ = false;
  // Reads the configuration now, so changes made while paused take effect here.
  rebindHotkeys(configuration_.shortcuts());
}

void ActionMenuHotkeyBinder::rebindHotkeys(const HotkeyConfigurationService::Table& table) {
  if (paused_) return;
  // Clearing first means an action dropped from the table, or a changed combination, leaves no old
  // grab behind.
  hotkeys_->unregisterAll();
  registerHotkeys(HotkeyConfigurationService::sanitize(table).table);
}

void ActionMenuHotkeyBinder::registerHotkeys(const HotkeyConfigurationService::Table& table) {
  // An action absent from the table gets no hot key; each handler copies its shortcut, so a usage
  // report names the combination that registration was made with.
  const std::shared_ptr<const Context> context = context_;
  if (const auto next = table.find(ActionType::nextRewrite); next != table.end()) {
    const KeyboardShortcut shortcut = next->second;
    hotkeys_->registerHotKey(
        shortcut.keyCode, shortcut.modifiers, displayName(ActionType::nextRewrite),
        [context, shortcut]() { return handlePolishSelectedTextPress(*context, shortcut); },
        [context]() { handlePolishSelectedTextRelease(*context); });
  }
  // Fast rewrite gets no release handler, so its release posts nothing.
  if (const auto instant = table.find(ActionType::instantRewrite); instant != table.end()) {
    const KeyboardShortcut shortcut = instant->second;
    hotkeys_->registerHotKey(shortcut.keyCode, shortcut.modifiers, displayName(ActionType::instantRewrite),
                             [context, shortcut]() { return handleFastPolishPress(*context, shortcut); });
  }
}

bool ActionMenuHotkeyBinder::handlePolishSelectedTextPress(const Context& context, const KeyboardShortcut& shortcut) {
  // All three gates run at every press, in this order, before anything is decided.
  const bool blocked = context.gates.isShortcutBlocked();
  const ActionMenuState state = context.gates.menuState();
  const bool practice = context.gates.isShortcutPractice();
  // Practice wins over the other gates: with practice and blocked both true, onboarding still gets
  // the captured notification and the action does not run.
  if (practice) {
    context.environment.notifications->postOnMain(kOnboardingShortcutHotkeyCaptured);
    return false;
  }
  if (blocked || !state.canNext) return false;
  reportShortcutUsed(context, ActionType::nextRewrite, shortcut);
  if (context.actions.onNext) context.actions.onNext();
  return true;
}

void ActionMenuHotkeyBinder::handlePolishSelectedTextRelease(const Context& context) {
  // Posted on every release, whatever the gates decided at the press.
  context.environment.notifications->postOnMain(kOnboardingShortcutHotkeyReleased);
}

bool ActionMenuHotkeyBinder::handleFastPolishPress(const Context& context, const KeyboardShortcut& shortcut) {
  const bool blocked = context.gates.isShortcutBlocked();
  const ActionMenuState state = context.gates.menuState();
  const bool practice = context.gates.isShortcutPractice();
  // Unlike the next-rewrite key, a practice press here posts nothing; it is ignored like a blocked
  // one.
  if (practice || blocked || !state.canNext) return false;
  reportShortcutUsed(context, ActionType::instantRewrite, shortcut);
  if (context.actions.onInstantRewrite) context.actions.onInstantRewrite();
  return true;
}

void ActionMenuHotkeyBinder::reportShortcutUsed(const Context& context, ActionType action,
                                                const KeyboardShortcut& shortcut) {
  // Without a reporter nothing is sent, but the caller still runs the action.
  if (!context.environment.reportUsageEvent) return;
  context.environment.reportUsageEvent(kShortcutKeyUsedEvent,
                                       {{QStringLiteral("source"), QStringLiteral("global_hotkey")},
                                        {QStringLiteral("shortcut_action"), rawValue(action)},
                                        {QStringLiteral("shortcut"), shortcut.displayString()}});
}

}  // namespace zq
