/*
 * Drives the application shell. The constructor builds the tooltip, status-menu and menu-handler
 * objects from the injected services, and performStartup then fills the action table, binds hot
 * keys, sets up the status item, registers observers and schedules the launch follow-up. Every
 * deferred callback captures a weak_ptr to self_, a shared_ptr holding this, so work that runs
 * after destruction finds nothing to lock and does nothing. Onboarding requests from any thread
 * reach the registered delegate through a lock-guarded static pair and the scheduler. Quitting
 * goes through termination: the first request defers the quit until the telemetry flush finishes.
 */
#include "app/shell/AppDelegate.h"

#include <QAction>
#include <QApplication>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <mutex>

#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/actionmenu/ActionMenuSubmenuDestination.h"
#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/actionmenu/MessagingShareService.h"
#include "app/rewrite/UndoManagerService.h"
#include "app/settings/HotkeySettingsView.h"
#include "app/shell/FocusLogger.h"
#include "app/shell/KeyboardShortcutsKeyFilter.h"
#include "app/shell/SingleInstanceGuard.h"
#include "app/tooltips/TooltipFlowContent.h"
#include "app/tooltips/TooltipNotificationNames.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Preferences.h"
#include "platform/x11/Workspace.h"

namespace zq {

// Preference keys and notification names that other parts of the program read or post by the same
// text.
const QString AppDelegate::kHasSeenOnboardingKey = QStringLiteral("hasSeenOnboarding");
const QString AppDelegate::kHasSeenPostOnboardingTooltipKey = QStringLiteral("zq.hasSeenPostOnboardingTooltip");
const QString AppDelegate::kBundleIDMigrationCompletedKey = QStringLiteral("zq.bundleid-migration-completed");
// References bound to constants defined elsewhere, so the posting side and the observing side
// share one string object.
const QString& AppDelegate::kOpenSendFeedback = ActionMenuNotificationNames::kOpenSendFeedback;
const QString AppDelegate::kOpenZenquillMenu = QStringLiteral("OpenZenquillMenu");
const QString AppDelegate::kOnboardingDidClose = QStringLiteral("OnboardingDidClose");
const QString AppDelegate::kOnboardingStepDidChange = QStringLiteral("OnboardingStepDidChange");
const QString AppDelegate::kShowMouseholeEffect = QStringLiteral("ShowMouseholeEffect");
const QString AppDelegate::kGlobalShortcutsPausedKey = QStringLiteral("zq.globalShortcutsPaused");
const QString AppDelegate::kApplicationDidBecomeActive = QStringLiteral("ApplicationDidBecomeActive");
const QString& AppDelegate::kApplicationDidResignActive = TooltipNotificationNames::kApplicationDidResignActive;

namespace {

// Gives the literal text the log lines use for a flag.
const char* boolText(bool value) { return value ? "true" : "false"; }

// Values for the "source" and "surface" properties of menu usage events. The dotted surface paths
// follow how the menus nest.
const QString kStatusItemSource = QStringLiteral("status_item");
const QString kMainSurface = QStringLiteral("action_menu.main");
const QString kMoreSurface = QStringLiteral("action_menu.more");
const QString kDeveloperToolsSurface = QStringLiteral("action_menu.more.developer_tools");
const QString kTooltipsSurface = QStringLiteral("action_menu.more.developer_tools.tooltips");
const QString kTraitsSurface = QStringLiteral("action_menu.traits");
const QString kShareSurface = QStringLiteral("action_menu.more.share");

// An absolute address, or nothing when the text does not parse as one.
std::optional<QUrl> pageAddress(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.isRelative()) return std::nullopt;
  return url;
}

// Linear search; the flow lists are a few entries long.
bool contains(const std::vector<TooltipFlow>& flows, TooltipFlow flow) {
  return std::find(flows.begin(), flows.end(), flow) != flows.end();
}

// The delegate onboarding's requests act on, set by the composition root. The requests may come
// from any thread, so the pair is read under a lock and the delegate is touched only on the main
// thread.
struct RegisteredDelegate {
  // Guards both fields: registerApplicationDelegate writes them and withRegisteredDelegate reads
  // them, possibly from different threads.
  std::mutex mutex;
  // Weak, so registration never keeps a destroyed delegate reachable.
  std::weak_ptr<AppDelegate*> delegate;
  platform::Scheduler* scheduler = nullptr;
};

// A function-local static is constructed on first use, and C++ makes that construction
// thread-safe.
RegisteredDelegate& registeredDelegate() {
  static RegisteredDelegate registered;
  return registered;
}

// Copies the pair under the lock and releases it before scheduling, so the lock is never held
// while work is queued. Nothing happens when no delegate is registered or it has already gone. The
// weak pointer is locked again when the work runs, in case the delegate died in between.
void withRegisteredDelegate(std::function<void(AppDelegate&)> work) {
  RegisteredDelegate& registered = registeredDelegate();
  std::weak_ptr<AppDelegate*> weak;
  platform::Scheduler* scheduler = nullptr;
  {
    std::lock_guard lock(registered.mutex);
    weak = registered.delegate;
    scheduler = registered.scheduler;
  }
  if (!scheduler || weak.expired()) return;
  scheduler->async([weak, work = std::move(work)]() {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) work(**self);
  });
}

// The item's represented object when it is text.
std::optional<QString> representedText(const QAction* sender) {
  // Only data stored as a QString counts. A number in data() gives nullopt even though toString
  // could convert it.
  if (!sender) return std::nullopt;
  const QVariant value = sender->data();
  if (!value.isValid() || value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

}  // namespace

namespace {

// Without onboarding (a shell built for a test of something else): never active, opens nothing.
class NoOnboarding final : public OnboardingControl {
 public:
  // Every query answers as if onboarding never started: inactive, no step, stage and example index
  // 0.
  void show(int, std::function<void()>) override {}
  void refocus() override {}
  void close() override {}
  bool isActive() const override { return false; }
  std::optional<int> currentStep() const override { return std::nullopt; }
  int currentStage() const override { return 0; }
  int currentExampleIndex() const override { return 0; }
};

}  // namespace

// self_ is created in the initializer list, before any weak pointer is taken from it. The order
// below follows the dependencies: the chain manager needs the tooltip manager and the anchors, and
// the status menu needs both.
AppDelegate::AppDelegate(AppDelegateServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      usageEvents_(services_.trackEvent, services_.resolvedBundleID, services_.bundleDisplayName),
      polishPopoverManager_(services_.polishPopover),
      self_(std::make_shared<AppDelegate*>(this)) {
  // Q_ASSERT is checked only in debug builds. In release builds a missing required service is
  // dereferenced later.
  Q_ASSERT(services_.scheduler && services_.preferences && services_.notifications && services_.workspace &&
           services_.screens && services_.panels);
  // An absent onboarding service is replaced by NoOnboarding, so onboardingManager_ is never null
  // below.
  onboardingManager_ = services_.onboarding ? services_.onboarding : std::make_shared<NoOnboarding>();
  tooltipManager_ = std::make_unique<TooltipManager>(
      TooltipServices{services_.scheduler, services_.notifications, services_.screens, services_.panels});
  tooltipAnchors_ = std::make_unique<TooltipAnchorRegistry>();
  // Publishes this registry process-wide; the pointer stays valid only while tooltipAnchors_ owns
  // it.
  TooltipAnchorRegistry::setShared(tooltipAnchors_.get());
  TooltipChainServices chainServices;
  chainServices.scheduler = services_.scheduler;
  chainServices.screens = services_.screens;
  chainServices.tooltipManager = tooltipManager_.get();
  chainServices.anchors = tooltipAnchors_.get();
  chainServices.trackEvent = services_.trackEvent;
  tooltipChainManager_ = std::make_unique<TooltipChainManager>(std::move(chainServices));
  StatusMenuController::Collaborators collaborators;
  collaborators.target = this;
  collaborators.preferences = services_.preferences;
  collaborators.workspace = services_.workspace;
  collaborators.notifications = services_.notifications;
  collaborators.tooltipManager = tooltipManager_.get();
  collaborators.tooltipChainManager = tooltipChainManager_.get();
  collaborators.tooltipAnchors = tooltipAnchors_.get();
  statusMenu_ = std::make_unique<StatusMenuController>(services_.statusMenu, collaborators);
  std::weak_ptr<AppDelegate*> weak = self_;
  // The menu handler closes the menu through a weak callback, so a close requested after the
  // delegate is gone is dropped.
  menuHandler_ = std::make_unique<MenuHandler>(*services_.scheduler, [weak]() {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) (*self)->closeMenu();
  });
  menuHandler_->undoManagerService = services_.undoManagerService;
  SettingsWindowServices& windows = menuHandler_->settingsWindows;
  windows.preferences = services_.preferences;
  windows.notifications = services_.notifications;
  windows.workspace = services_.workspace;
  windows.activationPolicy = services_.activationPolicy;
  windows.bundleIDConfiguration = services_.bundleIDConfiguration;
  windows.hotkeyConfiguration = services_.hotkeyConfiguration;
  windows.fileChooser = services_.configurationFileChooser;
  windows.currentHostKey = services_.currentHostKey;
  // Looked up on each call, because hotkeyBinder_ is created later in bindHotkeys. Before that, or
  // once the delegate has gone, the handler gets nullptr.
  menuHandler_->hotkeyBinder = [weak]() -> ActionMenuHotkeyBinder* {
    std::shared_ptr<AppDelegate*> self = weak.lock();
    return self ? (*self)->hotkeyBinder_.get() : nullptr;
  };
}

// The settings windows go first: the shortcuts window hands the hot keys back when it goes.
AppDelegate::~AppDelegate() {
  {
    // Clears the registration only when it still names this delegate. If another delegate
    // registered later, its entry stays.
    RegisteredDelegate& registered = registeredDelegate();
    std::lock_guard lock(registered.mutex);
    if (registered.delegate.lock() == self_) {
      registered.delegate.reset();
      registered.scheduler = nullptr;
    }
  }
  // Members are otherwise destroyed in reverse declaration order after this body, so this reset
  // ends the menu handler before any of them.
  menuHandler_.reset();
}

// Passing null unregisters. A delegate is stored weakly together with the scheduler it uses to
// reach the main thread.
void AppDelegate::registerApplicationDelegate(AppDelegate* delegate) {
  RegisteredDelegate& registered = registeredDelegate();
  std::lock_guard lock(registered.mutex);
  registered.delegate = delegate ? std::weak_ptr<AppDelegate*>(delegate->self_) : std::weak_ptr<AppDelegate*>();
  registered.scheduler = delegate ? delegate->services_.scheduler : nullptr;
}

// The reason is ignored, and the cancel runs later on the scheduler, not during this call.
void AppDelegate::requestCancelPendingOnboardingTooltip(const QString& /*reason*/) {
  withRegisteredDelegate([](AppDelegate& delegate) { delegate.cancelPendingOnboardingTooltip(); });
}

// Clears the seen flag; startTooltipChain sets it to true again when a post-onboarding chain shows
// its first tooltip.
void AppDelegate::requestPostOnboardingTooltipReset(const QString& /*reason*/) {
  withRegisteredDelegate(
      [](AppDelegate& delegate) { delegate.services_.preferences->setBool(kHasSeenPostOnboardingTooltipKey, false); });
}

// Clears the pending step and cancels any queued work item. When nothing is pending, only the
// reset happens.
void AppDelegate::cancelPendingOnboardingTooltip() {
  pendingOnboardingTooltipStep_.reset();
  if (onboardingTooltipWorkItem_) {
    onboardingTooltipWorkItem_->cancel();
    onboardingTooltipWorkItem_.reset();
  }
}

// show(false) brings the activity window up without activating the application. The controller is
// created here on first need.
void AppDelegate::handleOnboardingClosed() {
  if (ActivityWindowPresenter* window = ensureActivityWindowController()) window->show(false);
}

void AppDelegate::handleOnboardingStepChanged(std::optional<int> step) {
  // A step-change note whose step could not be read carries nullopt and changes nothing.
  if (!step) return;
  cancelPendingOnboardingTooltip();
  // Only the manager's own dismissal: marking it as dismissing or closing its window first would
  // make that dismissal a no-op and leave the manager holding a closed window.
  tooltipManager_->dismiss();
}

// Defers work to the scheduler. If the delegate is destroyed before it runs, the work is skipped.
void AppDelegate::runOnMain(std::function<void(AppDelegate&)> work) {
  std::weak_ptr<AppDelegate*> weak = self_;
  services_.scheduler->async([weak, work = std::move(work)]() {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) work(**self);
  });
}

void AppDelegate::setupStatusItem() {
  // The status menu creates the item first; only then does services_.statusMenu.statusItem hold
  // something to hand to the menu handler.
  statusMenu_->setupStatusItem();
  menuHandler_->statusItem = services_.statusMenu.statusItem;
  menuHandler_->tooltipAnchors = tooltipAnchors_.get();
  menuHandler_->screens = services_.screens;
}

void AppDelegate::closeMenu() {
  // Tracking is cancelled before submenus are dismissed, so no open submenu is left after the menu
  // stops tracking.
  cancelMenuTracking();
  dismissAllSubmenus();
}

// ---- Start-up ----

void AppDelegate::performStartup() {
  // When another copy already runs, start-up stops here and none of the steps below happen.
  if (!SingleInstanceGuard::checkSingleInstance(
          *services_.workspace, [this]() { terminate(); }, std::nullopt, services_.mainBundleIdentifier,
          services_.processIdentifier)) {
    return;
  }
  logLine("[ZQ-Mac] App initialization started (AppDelegate)");
  if (services_.prepareSharedServices) services_.prepareSharedServices();
  // The action model starts permissive and at once takes the state of the moment.
  actionMenuModel_ = std::make_unique<ActionMenuModel>(ActionMenuState{true, true});
  // hotkeyActionState() returns a function and the second call evaluates it, giving the current
  // undo availability.
  actionMenuModel_->setState(hotkeyActionState()());
  // The action table must exist before bindHotkeys, which returns early without it.
  fillActionTable();
  bindHotkeys();
  setupStatusItem();
  installKeyboardShortcutsKey();
  // Runs before the observers, so a frontmost-application change already sees migrated strategies.
  runBundleIDMigrationIfNeeded();
  if (services_.focusLogger) services_.focusLogger->start();
  if (polishPopoverManager_) polishPopoverManager_->start(kPolishPopoverInterval);
  // Observers go in after the objects they touch exist, so no handler meets a half-built delegate.
  registerNotificationObservers();
  scheduleLaunchFollowUp();
  if (services_.trackEvent) {
    services_.trackEvent(QStringLiteral("app_launch_completed"), {}, std::nullopt, QStringLiteral("Zenquill"));
  }
  // The refresh is copied into the task, so it runs even if the delegate has gone by then.
  if (services_.refreshProfessionsCatalog) {
    std::function<void()> refresh = services_.refreshProfessionsCatalog;
    services_.scheduler->async([refresh]() { refresh(); });
  }
  logLine("[ZQ-Mac] App initialization completed");
}

void AppDelegate::fillActionTable() {
  // Each action holds the delegate weakly and skips the steps that need it once it is gone.
  using Weak = std::weak_ptr<AppDelegate*>;
  // Locks the weak pointer at the moment the action fires; when the delegate has gone, that step
  // is skipped.
  auto withDelegate = [](const Weak& weak, const std::function<void(AppDelegate&)>& work) {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) work(**self);
  };
  // onNext passes false and onInstantRewrite passes true, the same polish with or without
  // automatic replacement.
  auto polish = [this, withDelegate](bool autoReplace) {
    return [weak = Weak(self_), withDelegate, autoReplace]() {
      withDelegate(weak, [autoReplace](AppDelegate& d) { d.polishSelectedText(autoReplace); });
    };
  };
  // Kept for no caller: nothing in the application likes or undoes a rewrite from here.
  auto nothing = []() { return []() {}; };
  // Builds an action that starts the tour for a single flow.
  auto tour = [this, withDelegate](TooltipFlow flow) {
    return [weak = Weak(self_), withDelegate, flow]() {
      withDelegate(weak, [flow](AppDelegate& d) { d.showTooltipFlow({flow}); });
    };
  };

  ActionMenuActions table;
  table.onNext = polish(false);
  table.onInstantRewrite = polish(true);
  // Like and the two undo entries stay empty callables, so runAction calls them and nothing
  // happens.
  table.onLike = nothing();
  table.onUndoRewrite = nothing();
  table.onUndo = nothing();
  // The menu closes before the activity window comes up activated.
  table.onOpenActivityWindow = [weak = Weak(self_), withDelegate]() {
    logLine("[ZQ-Mac][Action] Open Activity Window invoked");
    withDelegate(weak, [](AppDelegate& d) {
      d.closeMenu();
      d.showActivityWindowActivated();
    });
  };
  // The onboarding manager is shared: it opens even when the delegate has gone.
  table.onOpenOnboarding = [weak = Weak(self_), withDelegate, onboarding = onboardingManager_]() {
    logLine("[ZQ-Mac][Action] Open Onboarding invoked");
    withDelegate(weak, [](AppDelegate& d) { d.closeMenu(); });
    // Starts onboarding at step 1 with no completion, whether or not the delegate is still alive.
    onboarding->show(1, nullptr);
  };
  // The debug dump leaves the menu open, so the person can go on inspecting.
  table.onDebugAX = [weak = Weak(self_), withDelegate, isTrusted = services_.isAccessibilityTrusted,
                     dump = services_.debugDumpFocusedElement]() {
    logLine("[ZQ-Mac][Action] Debug AX invoked");
    // Trust is checked before the delegate is locked. Without trust after the prompt, nothing is
    // dumped.
    if (!checkAccessibilityTrustWithPrompt(isTrusted)) return;
    withDelegate(weak, [dump](AppDelegate&) {
      if (dump) dump();
    });
  };
  // Opens the settings window through the menu handler without closing the menu first.
  table.onOpenBundleIDManagement = [weak = Weak(self_), withDelegate]() {
    logLine("[ZQ-Mac][Action] Open BundleID Management invoked");
    withDelegate(weak, [](AppDelegate& d) { d.menuHandler_->openBundleIDManagement(); });
  };
  table.onOpenHotkeySettings = [weak = Weak(self_), withDelegate]() {
    logLine("[ZQ-Mac][Action] Open Hotkey Settings invoked");
    withDelegate(weak, [](AppDelegate& d) { d.menuHandler_->openHotkeySettings(); });
  };
  table.onOpenSendFeedback = [weak = Weak(self_), withDelegate]() {
    logLine("[ZQ-Mac][Action] Open Send Feedback invoked");
    withDelegate(weak, [](AppDelegate& d) {
      d.closeMenu();
      d.showSendFeedbackWindow(FeedbackCategory::bug);
    });
  };
  table.onShowPostOnboardingTooltips = tour(TooltipFlow::postOnboarding);
  table.onShowActionMenuTooltips = tour(TooltipFlow::actionMenu);
  table.onShowOnboardingStep5Tooltips = tour(TooltipFlow::onboardingStep5);
  table.onShowDesiredWritingTraitsTooltips = tour(TooltipFlow::desiredWritingTraits);
  // The popover manager is shared: the snooze clears even when the delegate has gone.
  table.onClearPolishPopoverSnooze = [weak = Weak(self_), withDelegate, popover = polishPopoverManager_]() {
    logLine("[ZQ-Mac][Action] Clear polish popover snooze");
    if (popover) popover->clearSnooze();
    withDelegate(weak, [](AppDelegate& d) { d.closeMenu(); });
  };
  // actions_ is empty until this assignment, which is what runAction and bindHotkeys test.
  actions_ = std::move(table);
}

bool AppDelegate::checkAccessibilityTrustWithPrompt() {
  return checkAccessibilityTrustWithPrompt(services_.isAccessibilityTrusted);
}

// No probe means no trust. An already trusted process answers at once without prompting. Otherwise
// the probe is called with a prompt, whose result is ignored, and then asked again without one:
// true only if trust was granted by then.
bool AppDelegate::checkAccessibilityTrustWithPrompt(const std::function<bool(bool prompt)>& isTrusted) {
  if (!isTrusted) return false;
  if (isTrusted(false)) return true;
  isTrusted(true);
  return isTrusted(false);
}

void AppDelegate::polishSelectedText(bool autoReplace) {
  logLine(QStringLiteral("[ZQ-Mac][Action] Polish Selected Text invoked autoReplace=") + boolText(autoReplace));
  // Without trust the polish stops before touching the menu.
  if (!checkAccessibilityTrustWithPrompt()) return;
  cancelMenuTracking();
  dismissAllSubmenus();
  // The menu is closed first, so the rewrite starts with no menu in front of the text.
  if (services_.triggerRewrite) services_.triggerRewrite(autoReplace, true, false, false);
}

void AppDelegate::bindHotkeys() {
  // Binding needs the backend, the attention request and the filled action table; without any of
  // them no binder is created and hotkeyBinder stays null.
  if (!services_.hotKeyBackend || !services_.attentionRequest || !actions_) return;
  HotkeyConfigurationService& configuration =
      services_.hotkeyConfiguration ? *services_.hotkeyConfiguration : HotkeyConfigurationService::shared();
  std::weak_ptr<AppDelegate*> weak = self_;
  ActionMenuHotkeyBinder::Gates gates;
  // Once the delegate has gone, shortcuts count as blocked and practice as off.
  gates.isShortcutBlocked = [weak]() {
    std::shared_ptr<AppDelegate*> self = weak.lock();
    return !self || (*self)->isGlobalShortcutBlocked();
  };
  gates.isShortcutPractice = [weak]() {
    std::shared_ptr<AppDelegate*> self = weak.lock();
    return self && (*self)->isOnboardingShortcutPractice();
  };
  gates.menuState = hotkeyActionState();
  ActionMenuHotkeyBinder::Environment environment;
  environment.hotKeyBackend = services_.hotKeyBackend;
  environment.attention = services_.attentionRequest;
  environment.scheduler = services_.scheduler;
  environment.notifications = services_.notifications;
  // Usage events from hot keys go through the same reporter as menu events while the delegate
  // lives.
  environment.reportUsageEvent = [weak](const QString& event, const QMap<QString, QString>& properties) {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) (*self)->usageEvents_.send(event, properties);
  };
  hotkeyBinder_ =
      std::make_unique<ActionMenuHotkeyBinder>(configuration, *actions_, std::move(gates), std::move(environment));
}

// Outside onboarding only the stored pause flag decides, false when unset. During onboarding,
// shortcuts pass only in the shortcut-practice stage of its step or on the first-polish step. On
// any other step the onboarding window is refocused on a later turn and the shortcut is blocked.
bool AppDelegate::isGlobalShortcutBlocked() {
  if (!onboardingManager_->isActive()) {
    return services_.preferences->boolValue(kGlobalShortcutsPausedKey).value_or(false);
  }
  const std::optional<int> step = onboardingManager_->currentStep();
  if (step == kShortcutPracticeStep && onboardingManager_->currentStage() == kShortcutPracticeStage) return false;
  if (step == kFirstPolishStep) return false;
  runOnMain([](AppDelegate& delegate) { delegate.onboardingManager_->refocus(); });
  return true;
}

// True only when onboarding is active at the practice step and its practice stage.
bool AppDelegate::isOnboardingShortcutPractice() const {
  return onboardingManager_->isActive() && onboardingManager_->currentStep() == kShortcutPracticeStep &&
         onboardingManager_->currentStage() == kShortcutPracticeStage;
}

// The returned closure reads the state each time it is called. A gone delegate yields a default
// state. Next and like are always allowed, and undo only when an undo service exists with a
// non-empty stack.
std::function<ActionMenuState()> AppDelegate::hotkeyActionState() const {
  std::weak_ptr<AppDelegate*> weak = self_;
  return [weak]() {
    std::shared_ptr<AppDelegate*> self = weak.lock();
    if (!self) return ActionMenuState{};
    ActionMenuState state;
    state.canNext = true;
    state.canLike = true;
    const UndoManagerService* undo = (*self)->menuHandler_->undoManagerService;
    state.canUndo = undo && !undo->undoStack.isEmpty();
    return state;
  };
}

// Skips only when the completion flag is set and configurations exist. With the flag set but zero
// configurations, or with no count function, the migration runs again. The flag is set afterwards
// in every case.
void AppDelegate::runBundleIDMigrationIfNeeded() {
  const size_t count = services_.configurationCount ? services_.configurationCount() : 0;
  const bool completed = services_.preferences->boolValue(kBundleIDMigrationCompletedKey).value_or(false);
  if (completed && count > 0) return;
  logLine("[ZQ-Mac] Performing bundleID migration");
  if (services_.migrateHardcodedStrategies) services_.migrateHardcodedStrategies();
  services_.preferences->setBool(kBundleIDMigrationCompletedKey, true);
}

void AppDelegate::scheduleLaunchFollowUp() {
  std::weak_ptr<AppDelegate*> weak = self_;
  // Runs after kLaunchFollowUpDelay, and only if the delegate still exists then.
  services_.scheduler->after(kLaunchFollowUpDelay, [weak]() {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) (*self)->runLaunchFollowUp();
  });
}

// Brings the application forward first. A returning person gets the activity window. A first
// launch resets the post-onboarding flag, cancels any queued post-onboarding tooltip and opens
// onboarding at step 1.
void AppDelegate::runLaunchFollowUp() {
  if (services_.activateIgnoringOtherApps) services_.activateIgnoringOtherApps();
  platform::Preferences& preferences = *services_.preferences;
  const bool hasSeenOnboarding = preferences.boolValue(kHasSeenOnboardingKey).value_or(false);
  logLine(QStringLiteral("[ZQ-Mac] Checking Onboarding Status: hasSeenOnboarding = ") + boolText(hasSeenOnboarding));
  if (hasSeenOnboarding) {
    showActivityWindowActivated();
    if (!preferences.boolValue(kHasSeenPostOnboardingTooltipKey).value_or(false)) {
      logLine("[ZQ-Mac] Catch-up post-onboarding tooltip");
    }
  } else {
    preferences.setBool(kHasSeenPostOnboardingTooltipKey, false);
    if (postOnboardingTooltipWorkItem_) {
      postOnboardingTooltipWorkItem_->cancel();
      postOnboardingTooltipWorkItem_.reset();
    }
    onboardingManager_->show(1, []() {});
  }
  // Started by the desktop entry's "Keyboard Shortcuts" action: that window comes up on top.
  if (services_.openKeyboardShortcutsAtLaunch) showKeyboardShortcuts();
}

// Created on first use from the factory. Returns nullptr while no factory is injected.
ActivityWindowPresenter* AppDelegate::ensureActivityWindowController() {
  if (!activityWindowController_ && services_.makeActivityWindow) {
    activityWindowController_ = services_.makeActivityWindow();
  }
  return activityWindowController_.get();
}

void AppDelegate::showActivityWindowActivated() {
  if (ActivityWindowPresenter* window = ensureActivityWindowController()) window->show(true);
}

// ---- Observers ----

void AppDelegate::registerNotificationObservers() {
  platform::NotificationCenter& center = *services_.notifications;
  std::weak_ptr<AppDelegate*> weak = self_;
  // Two hops: the weak pointer is locked when the note arrives, and runOnMain locks it again when
  // the work runs.
  auto withDelegate = [weak](std::function<void(AppDelegate&)> work) {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) (*self)->runOnMain(std::move(work));
  };

  // 1
  observerTokens_.push_back(center.addObserver(kOpenSendFeedback, [withDelegate](const platform::Notification& note) {
    logLine("[ZQ-Mac][Action] Open Send Feedback via notification invoked");
    FeedbackCategory category = FeedbackCategory::bug;
    // The note's object may carry a FeedbackCategory; an empty object or any other type opens the
    // bug category.
    if (const auto* given = std::any_cast<FeedbackCategory>(&note.object)) category = *given;
    withDelegate([category](AppDelegate& delegate) {
      delegate.cancelMenuTracking();
      delegate.dismissAllSubmenus();
      delegate.showSendFeedbackWindow(category);
    });
  }));
  // 2
  observerTokens_.push_back(center.addObserver(kOpenZenquillMenu, [withDelegate](const platform::Notification&) {
    logLine("[ZQ-Mac][Action] Open Zenquill Menu via notification invoked");
    withDelegate([](AppDelegate& delegate) {
      // The menu is rebuilt before the simulated click, so it opens with current traits and state.
      delegate.buildActionMenu();
      delegate.statusMenu_->performClick();
    });
  }));
  // 3
  observerTokens_.push_back(
      center.addObserver(kApplicationDidResignActive, [withDelegate](const platform::Notification&) {
        withDelegate([](AppDelegate& delegate) {
          logLine("[ZQ-Mac] App resigned active - closing Action Menu");
          delegate.cancelMenuTracking();
          delegate.dismissAllSubmenus();
        });
      }));
  // 4
  observerTokens_.push_back(
      center.addObserver(kApplicationDidBecomeActive, [weak, withDelegate](const platform::Notification&) {
        // Unlike the others, this handler restarts the focus logger on the posting thread. Only
        // the hiding of the activity window is deferred.
        std::shared_ptr<AppDelegate*> self = weak.lock();
        if (!self) return;
        AppDelegate& delegate = **self;
        logLine("[ZQ-Mac] App became active - restarting loggers");
        if (delegate.services_.focusLogger) delegate.services_.focusLogger->start();
        if (delegate.services_.isReviewWindowVisible && delegate.services_.isReviewWindowVisible()) {
          withDelegate([](AppDelegate& d) { d.hideActivityWindow(QStringLiteral("diffOverlayActive")); });
        }
      }));
  // 5: only where the session's state can be watched.
  if (services_.observeSessionBecameActive) {
    // Only the logger pointer is captured, so this callback does not depend on the delegate's
    // lifetime.
    FocusLogger* focusLogger = services_.focusLogger;
    services_.observeSessionBecameActive([focusLogger]() {
      logLine("[ZQ-Mac] Session became active - restarting loggers");
      if (focusLogger) focusLogger->start();
    });
  }
  // 6
  connect(
      services_.workspace, &platform::Workspace::didActivateApplication, this,
      [withDelegate](const platform::RunningApplication& application) {
        // With this as the context object, Qt disconnects the lambda when the delegate is
        // destroyed. Applications without a bundle identifier are ignored.
        if (!application.isValid() || application.bundleIdentifier.isEmpty()) return;
        withDelegate([application](AppDelegate& delegate) { delegate.handleFrontmostApplicationChange(application); });
      });
  // 7
  observerTokens_.push_back(center.addObserver(kOnboardingDidClose, [withDelegate](const platform::Notification&) {
    logLine("[ZQ-Mac] Onboarding closed notification received");
    withDelegate([](AppDelegate& delegate) { delegate.handleOnboardingClosed(); });
  }));
  // 8
  observerTokens_.push_back(
      center.addObserver(kOnboardingStepDidChange, [withDelegate](const platform::Notification& note) {
        std::optional<int> step;
        const QVariant value = note.userInfo.value(QStringLiteral("step"));
        bool ok = false;
        const int number = value.toInt(&ok);
        // Accepts anything QVariant converts to an int: the string "3" gives step 3, while "abc"
        // or a missing key gives nullopt.
        if (value.isValid() && ok) step = number;
        withDelegate([step](AppDelegate& delegate) { delegate.handleOnboardingStepChanged(step); });
      }));
  // 9
  observerTokens_.push_back(center.addObserver(kShowMouseholeEffect, [withDelegate](const platform::Notification&) {
    logLine("[ZQ-Mac][Action] Show Mousehole Effect via notification invoked");
    withDelegate([](AppDelegate& delegate) { delegate.showMouseholeEffect(); });
  }));
}

// The application's own activation is ignored outside onboarding. During onboarding it still sets
// the active ID.
void AppDelegate::handleFrontmostApplicationChange(const platform::RunningApplication& application) {
  const QString& bundleID = application.bundleIdentifier;
  if (!application.isValid() || bundleID.isEmpty()) return;
  const bool onboardingActive = onboardingManager_->isActive();
  if (bundleID == services_.mainBundleIdentifier && !onboardingActive) return;
  logLine(QStringLiteral("[ZQ-Mac] Frontmost app changed to: ") + bundleID + QStringLiteral(" (Onboarding: ") +
          boolText(onboardingActive) + QStringLiteral(")"));
  if (services_.setActiveBundleID) services_.setActiveBundleID(bundleID);
  // Resolved again before each apply step, so the profession uses the ID as it stands after the
  // traits were applied.
  const auto resolve = [this]() -> std::optional<QString> {
    return services_.resolvedBundleID ? services_.resolvedBundleID() : std::nullopt;
  };
  if (std::optional<QString> target = resolve()) {
    if (services_.applyTraitStates) services_.applyTraitStates(*target);
  } else {
    logLine("[ZQ-Mac][Traits] Unable to apply traits - no active bundleID");
  }
  if (std::optional<QString> target = resolve()) {
    if (services_.applyProfession) services_.applyProfession(*target);
  } else {
    logLine("[ZQ-Mac][Profession] Unable to apply profession - no active bundleID");
  }
  // Recorded last, after traits and profession are applied.
  if (services_.updateLastTargetApp) services_.updateLastTargetApp(application);
}

// ---- Menu item handlers ----
// Each sends its usage event first, then acts; the pause toggle stores and checks first, and the
// telemetry toggle leaves its event to the telemetry setter.

void AppDelegate::sendMenuEvent(const QString& event, const QString& surface, const QString& control,
                                QMap<QString, QString> extras, const QString& controlType) {
  // Inserts overwrite extras with the same keys, so these four values always win.
  extras.insert(QStringLiteral("source"), kStatusItemSource);
  extras.insert(QStringLiteral("surface"), surface);
  extras.insert(QStringLiteral("control"), control);
  extras.insert(QStringLiteral("control_type"), controlType);
  usageEvents_.send(event, extras);
}

// action is a pointer to a member of ActionMenuActions. An empty callable is skipped.
void AppDelegate::runAction(ActionMenuActions::Action ActionMenuActions::*action) {
  // Start-up fills the table before the menu exists.
  if (!actions_) return;
  const ActionMenuActions::Action& run = (*actions_).*action;
  if (run) run();
}

void AppDelegate::openPage(const QString& address) {
  // An address that does not parse as absolute opens nothing, and nothing is logged.
  if (const std::optional<QUrl> url = pageAddress(address)) services_.workspace->openURL(*url);
}

void AppDelegate::handlePolishSelectedText(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_polish_selected_text_pressed"), kMainSurface,
                QStringLiteral("polish_selected_text"), {{QStringLiteral("mode"), QStringLiteral("standard")}});
  runAction(&ActionMenuActions::onNext);
}

void AppDelegate::handleFastPolish(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_fast_polish_pressed"), kMainSurface, QStringLiteral("fast_polish"),
                {{QStringLiteral("mode"), QStringLiteral("auto_replace")}});
  runAction(&ActionMenuActions::onInstantRewrite);
}

void AppDelegate::handleOpenSendFeedback(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_send_feedback_pressed"), kMoreSurface, QStringLiteral("send_feedback"));
  runAction(&ActionMenuActions::onOpenSendFeedback);
}

void AppDelegate::handleOpenActivityWindow(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_open_activity_window_pressed"), kMoreSurface,
                QStringLiteral("open_activity_window"));
  runAction(&ActionMenuActions::onOpenActivityWindow);
}

void AppDelegate::handleOpenHotkeySettings(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_open_hotkey_settings_pressed"), kMoreSurface,
                QStringLiteral("open_hotkey_settings"));
  runAction(&ActionMenuActions::onOpenHotkeySettings);
}

void AppDelegate::handleOpenPrivacyPolicy(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_open_privacy_policy_pressed"), kMoreSurface,
                QStringLiteral("open_privacy_policy"));
  openPage(services_.privacyPolicyAddress);
}

void AppDelegate::handleOpenTerms(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_open_terms_pressed"), kMoreSurface, QStringLiteral("open_terms"));
  openPage(services_.termsAddress);
}

void AppDelegate::handleQuitApp(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_quit_pressed"), kMoreSurface, QStringLiteral("quit_app"));
  // The hand-shake holds the quit back until queued events, this one included, went out.
  terminate();
}

void AppDelegate::handleOpenOnboarding(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_open_onboarding_pressed"), kDeveloperToolsSurface,
                QStringLiteral("open_onboarding"));
  runAction(&ActionMenuActions::onOpenOnboarding);
}

void AppDelegate::handleOpenBundleIDManagement(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_open_bundleid_strategies_pressed"), kDeveloperToolsSurface,
                QStringLiteral("open_bundleid_strategies"));
  runAction(&ActionMenuActions::onOpenBundleIDManagement);
}

void AppDelegate::handleDebugAX(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_debug_ax_pressed"), kDeveloperToolsSurface, QStringLiteral("debug_ax"));
  runAction(&ActionMenuActions::onDebugAX);
}

void AppDelegate::handleClearPolishPopupSnooze(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_clear_polish_popup_snooze_pressed"), kDeveloperToolsSurface,
                QStringLiteral("clear_polish_popup_snooze"));
  runAction(&ActionMenuActions::onClearPolishPopoverSnooze);
}

void AppDelegate::handleShowPostOnboardingTooltips(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_tooltip_flow_pressed"), kTooltipsSurface, QStringLiteral("tooltip_flow"),
                {{QStringLiteral("flow"), QStringLiteral("post_onboarding")}});
  runAction(&ActionMenuActions::onShowPostOnboardingTooltips);
}

void AppDelegate::handleShowActionMenuTooltips(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_tooltip_flow_pressed"), kTooltipsSurface, QStringLiteral("tooltip_flow"),
                {{QStringLiteral("flow"), QStringLiteral("action_menu")}});
  runAction(&ActionMenuActions::onShowActionMenuTooltips);
}

void AppDelegate::handleShowOnboardingStep5Tooltips(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_tooltip_flow_pressed"), kTooltipsSurface, QStringLiteral("tooltip_flow"),
                {{QStringLiteral("flow"), QStringLiteral("onboarding_step_5")}});
  runAction(&ActionMenuActions::onShowOnboardingStep5Tooltips);
}

void AppDelegate::handleShowDesiredWritingTraitsTooltips(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_tooltip_flow_pressed"), kTooltipsSurface, QStringLiteral("tooltip_flow"),
                {{QStringLiteral("flow"), QStringLiteral("desired_writing_traits")}});
  runAction(&ActionMenuActions::onShowDesiredWritingTraitsTooltips);
}

void AppDelegate::handleToggleTrait(QAction* sender) {
  const std::optional<QString> id = representedText(sender);
  // Items without text data, and IDs no longer in the ordered trait list, send no event and change
  // nothing.
  if (!id) return;
  const std::vector<StatusMenuServices::Trait> traits = services_.statusMenu.orderedTraits
                                                            ? services_.statusMenu.orderedTraits()
                                                            : std::vector<StatusMenuServices::Trait>{};
  const bool visible = std::any_of(traits.begin(), traits.end(),
                                   [&](const StatusMenuServices::Trait& trait) { return trait.id == *id; });
  if (!visible) return;
  const std::set<QString> desired =
      services_.statusMenu.desiredTraitIDs ? services_.statusMenu.desiredTraitIDs() : std::set<QString>{};
  // The event reports the state after the toggle: a trait that was on is sent as "off".
  const bool wasOn = desired.count(*id) > 0;
  sendMenuEvent(QStringLiteral("action_menu_trait_toggled"), kTraitsSurface, QStringLiteral("trait_toggle"),
                {{QStringLiteral("traitId"), *id},
                 {QStringLiteral("state"), wasOn ? QStringLiteral("off") : QStringLiteral("on")}});
  if (services_.toggleDesiredWritingTrait) services_.toggleDesiredWritingTrait(*id);
  // Runs inside the item's own signal: the rebuild deletes the old items on a later turn.
  buildActionMenu();
}

void AppDelegate::handleToggleGlobalShortcuts(QAction* sender) {
  // Toggles the stored flag; unset counts as false, so the first toggle stores true and reports
  // "on".
  const bool paused = !services_.preferences->boolValue(kGlobalShortcutsPausedKey).value_or(false);
  services_.preferences->setBool(kGlobalShortcutsPausedKey, paused);
  if (sender) sender->setChecked(paused);
  sendMenuEvent(QStringLiteral("action_menu_shortcuts_pause_toggled"), kDeveloperToolsSurface,
                QStringLiteral("pause_global_shortcuts"),
                {{QStringLiteral("state"), paused ? QStringLiteral("on") : QStringLiteral("off")}},
                QStringLiteral("toggle"));
}

void AppDelegate::handleToggleLocalTelemetryReporting(QAction* sender) {
  const auto isEnabled = [this]() {
    return services_.statusMenu.isTelemetryEnabled && services_.statusMenu.isTelemetryEnabled();
  };
  // Reads the current value and asks for its opposite, along with the resolved host and its
  // display name.
  const bool enabled = isEnabled();
  if (services_.setLocalTelemetryReportingEnabled) {
    const std::optional<QString> host = services_.resolvedBundleID ? services_.resolvedBundleID() : std::nullopt;
    // Without a resolved host or a display-name function, the current application's name is used.
    const QString name = host && services_.bundleDisplayName ? services_.bundleDisplayName(*host)
                                                             : UsageEventReporter::kCurrentApplicationName;
    services_.setLocalTelemetryReportingEnabled(!enabled, host, name);
  }
  // Where the setting cannot change, the check simply stays as it was.
  if (sender) sender->setChecked(isEnabled());
}

void AppDelegate::handleShareDestination(QAction* sender) {
  const std::optional<QString> id = representedText(sender);
  if (!id) return;
  // Without a share context built from the product site, the action does nothing and sends no
  // event.
  const std::optional<MessagingShareService::ShareContext> context =
      MessagingShareService::shareContext(services_.statusMenu.productSiteAddress);
  if (!context) return;
  const QList<MessagingShareService::Destination> destinations = services_.statusMenu.shareDestinations
                                                                     ? services_.statusMenu.shareDestinations()
                                                                     : QList<MessagingShareService::Destination>{};
  const auto match = std::find_if(destinations.begin(), destinations.end(),
                                  [&](const MessagingShareService::Destination& d) { return d.id == *id; });
  if (match == destinations.end()) return;
  // Copied, so the destination stays valid after the destinations list goes out of scope.
  const MessagingShareService::Destination destination = *match;
  sendMenuEvent(QStringLiteral("action_menu_share_destination_pressed"), kShareSurface,
                QStringLiteral("share_destination"), {{QStringLiteral("destination"), destination.id}});
  copyShareMessageToPasteboard();
  trackShareFlowStarted(destination.id);
  // The app link counts only when something opened it; otherwise the web link of the same
  // destination.
  if (destination.appURLBuilder) {
    if (const std::optional<QUrl> appURL = destination.appURLBuilder(*context)) {
      // openURL returning false falls through to the web link; an app URL builder returning
      // nullopt does too.
      if (services_.workspace->openURL(*appURL)) return;
    }
  }
  if (destination.webURLBuilder) {
    if (const std::optional<QUrl> webURL = destination.webURLBuilder(*context)) services_.workspace->openURL(*webURL);
  }
}

void AppDelegate::handleCopyShareLink(QAction*) {
  sendMenuEvent(QStringLiteral("action_menu_share_copy_link_pressed"), kShareSurface,
                QStringLiteral("share_copy_link"));
  copyShareMessageToPasteboard();
  trackShareFlowStarted(QStringLiteral("copy_link"));
}

void AppDelegate::trackShareFlowStarted(const QString& destination) {
  usageEvents_.send(QStringLiteral("share_flow_started"), {{QStringLiteral("destination"), destination}});
}

// Clears first, then writes the share message. Failing that it writes the site address fully
// encoded. When neither parses, the pasteboard is left empty.
void AppDelegate::copyShareMessageToPasteboard() {
  platform::Pasteboard* pasteboard = services_.pasteboard;
  if (!pasteboard) return;
  pasteboard->clearContents();
  const QString& site = services_.statusMenu.productSiteAddress;
  if (const std::optional<MessagingShareService::ShareContext> context = MessagingShareService::shareContext(site)) {
    pasteboard->setString(context->shareMessage);
  } else if (const std::optional<QUrl> url = pageAddress(site)) {
    pasteboard->setString(url->toString(QUrl::FullyEncoded));
  }
}

void AppDelegate::showTooltipFlow(const std::vector<TooltipFlow>& flows) {
  // An empty list starts nothing. Otherwise the flow names are joined with ", " into one chain
  // name for the log and the chain.
  if (flows.empty()) return;
  QStringList names;
  for (TooltipFlow flow : flows) names << tooltipFlowName(flow);
  const QString name = names.join(QStringLiteral(", "));
  logLine(QStringLiteral("[ZQ-Mac][Action] Show ") + name + QStringLiteral(" Tooltips invoked"));
  runTooltipFlow(self_, services_.scheduler, flows, name);
}

// The weak pointer and scheduler are taken by value because the coroutine outlives this call. Each
// strong reference is dropped before a sleep, so waiting never keeps the delegate alive. When the
// list holds both, the traits submenu takes precedence over onboarding step 5.
QCoro::Task<void> AppDelegate::runTooltipFlow(std::weak_ptr<AppDelegate*> weak, platform::Scheduler* scheduler,
                                              std::vector<TooltipFlow> flows, QString name) {
  const bool traits = contains(flows, TooltipFlow::desiredWritingTraits);
  {
    std::shared_ptr<AppDelegate*> self = weak.lock();
    if (!self) co_return;
    // An empty std::any dismisses every submenu; the traits destination is passed when the flow
    // needs that submenu.
    std::any destination;
    if (traits) destination = ActionMenuSubmenuDestination::traits;
    (*self)->services_.notifications->post(ActionMenuNotificationNames::kActionMenuDismissAllSubmenus,
                                           std::move(destination));
  }
  // Gives the submenus time to close before anything reopens.
  co_await scheduler->sleep(kTooltipFlowSubmenuCloseDelay);
  if (traits) {
    std::shared_ptr<AppDelegate*> self = weak.lock();
    if (!self) co_return;
    (*self)->services_.notifications->post(ActionMenuNotificationNames::kActionMenuOpenSubmenu,
                                           ActionMenuSubmenuDestination::traits);
    self.reset();
    co_await scheduler->sleep(kTooltipFlowTraitsSubmenuDelay);
  } else if (contains(flows, TooltipFlow::onboardingStep5)) {
    std::shared_ptr<AppDelegate*> self = weak.lock();
    if (!self) co_return;
    (*self)->onboardingManager_->show(kTooltipFlowOnboardingStep, {});
    self.reset();
    co_await scheduler->sleep(kTooltipFlowOnboardingDelay);
  }
  std::shared_ptr<AppDelegate*> self = weak.lock();
  if (!self) co_return;
  (*self)->startTooltipChain(flows, name);
}

void AppDelegate::startTooltipChain(const std::vector<TooltipFlow>& flows, const QString& name) {
  TooltipChainManager::Options options;
  options.name = name;
  // The step-5 tour points into the onboarding window and nowhere else.
  if (!contains(flows, TooltipFlow::onboardingStep5)) {
    // The menu handler's anchor comes first. Otherwise the registry's status-item entry is used if
    // its view box is found. Otherwise the chain gets no fallback anchor.
    if (const std::optional<MenuHandler::TooltipPresentationAnchor> anchor =
            menuHandler_->tooltipPresentationAnchor()) {
      options.fallbackAnchor = anchor->anchor;
      options.fallbackArrowEdge = anchor->arrowEdge;
    } else if (const std::optional<TooltipAnchorData> entry =
                   tooltipAnchors_->lookup(TooltipAnchorID::menuBarStatusItem);
               entry && entry->viewBox && entry->viewBox->isFound()) {
      options.fallbackAnchor = entry->viewBox->target();
      options.fallbackArrowEdge = TooltipArrowEdge::bottom;
    }
  }

  const bool traits = contains(flows, TooltipFlow::desiredWritingTraits);
  platform::NotificationCenter* notifications = services_.notifications;
  // The start is posted at once; the finish only through the chain's completion, which is set only
  // for the traits flow.
  if (traits) {
    notifications->post(ActionMenuNotificationNames::kDesiredTraitsTooltipChainDidStart);
    options.completion = [notifications]() {
      notifications->post(ActionMenuNotificationNames::kDesiredTraitsTooltipChainDidFinish);
    };
  }

  QList<TooltipContent> contents;
  for (TooltipFlow flow : flows) {
    TooltipContent content = tooltipFlowContent(flow);
    // Flows with no pages are dropped; if none remain, no chain starts.
    if (!content.pages.isEmpty()) contents.append(std::move(content));
  }
  if (contents.isEmpty()) return;

  options.attachToParentWindow = traits;
  options.stepDelay = kTooltipFlowStepDelay;
  if (contains(flows, TooltipFlow::postOnboarding)) {
    // The flag is set when the first tooltip actually shows, not when the chain is requested.
    options.onFirstTooltipShown = [preferences = services_.preferences]() {
      logLine("[ZQ-Mac][Tooltip] Post-Onboarding tooltip shown; marking as seen.");
      preferences->setBool(kHasSeenPostOnboardingTooltipKey, true);
    };
  }
  tooltipChainManager_->startChain(contents, std::move(options));
}

// ---- Windows and reopen ----

void AppDelegate::showSendFeedbackWindow(FeedbackCategory category) {
  // The old controller is moved out before close, so the member is already empty while it closes.
  if (sendFeedbackWindowController_) {
    std::unique_ptr<SendFeedbackWindowController> previous = std::move(sendFeedbackWindowController_);
    previous->close();
  }
  // Each window gets a number. Window 1 has number 1; opening again makes it 2, so when window 1's
  // close callback runs it finds 2 and leaves the new controller alone.
  const uint64_t generation = ++sendFeedbackWindowGeneration_;
  std::weak_ptr<AppDelegate*> weak = self_;
  SendFeedbackWindowServices services = services_.sendFeedbackWindow;
  // Services left unset in the injected bundle fall back to the delegate's own.
  if (!services.scheduler) services.scheduler = services_.scheduler;
  if (!services.notifications) services.notifications = services_.notifications;
  if (!services.activationPolicy) services.activationPolicy = services_.activationPolicy;
  services.events = usageEvents_;
  // The window lives inside this delegate: the tooltip objects outlive it.
  services.tooltipManager = tooltipManager_.get();
  services.chainManager = tooltipChainManager_.get();
  // Dropped on a later turn (the controller must not be destroyed inside its own close), and only
  // when it is still the current one.
  auto controller = std::make_unique<SendFeedbackWindowController>(
      category,
      [weak, generation]() {
        if (std::shared_ptr<AppDelegate*> self = weak.lock()) {
          (*self)->runOnMain([generation](AppDelegate& delegate) {
            if (delegate.sendFeedbackWindowGeneration_ == generation) delegate.sendFeedbackWindowController_.reset();
          });
        }
      },
      std::move(services));
  sendFeedbackWindowController_ = std::move(controller);
  sendFeedbackWindowController_->show();
}

void AppDelegate::prepareForReviewWindow() {
  // Before the status item exists there is no menu to close, so nothing is done.
  if (!statusMenu_->isSetUp()) return;
  cancelMenuTracking();
  dismissAllSubmenus();
  hideActivityWindow(QStringLiteral("diffOverlayPresent"));
}

void AppDelegate::showMouseholeEffect() {
  const std::optional<StatusItemAnchor> anchor = statusItemAnchor();
  if (!anchor) {
    logLine("[ZQ-Mac][Mousehole] Abort reveal/spotlight: missing menu bar status item anchor");
    return;
  }
  // A failed reveal only logs; the overlay is still shown at the anchor.
  if (!revealMenuBar(anchor->screen, anchor->rect)) {
    logLine("[ZQ-Mac][Mousehole] Proceeding without menu bar reveal fallback");
  }
  // The icon may have moved once its panel came out: measured again on the next turn.
  runOnMain([first = *anchor](AppDelegate& delegate) {
    const std::optional<StatusItemAnchor> again = delegate.statusItemAnchor();
    const StatusItemAnchor& use = again ? *again : first;
    delegate.showMenuBarFocusOverlay(use.screen, use.rect);
  });
}

// The injected anchor function comes first. Otherwise the registry's status-item geometry is used,
// on the screen containing its centre or the main screen.
std::optional<StatusItemAnchor> AppDelegate::statusItemAnchor() const {
  if (services_.statusItemAnchor) {
    if (std::optional<StatusItemAnchor> anchor = services_.statusItemAnchor()) return anchor;
  }
  const std::optional<TooltipAnchorData> entry = tooltipAnchors_->lookup(TooltipAnchorID::menuBarStatusItem);
  if (!entry || !entry->viewBox) return std::nullopt;
  const std::optional<TooltipAnchorGeometry> geometry = entry->viewBox->target().geometry(*services_.screens);
  if (!geometry) return std::nullopt;
  const std::optional<platform::ScreenInfo> screen =
      services_.screens->screenContainingOrMain(geometry->screenRect.center());
  if (!screen) return std::nullopt;
  return StatusItemAnchor{geometry->screenRect, *screen};
}

bool AppDelegate::revealMenuBar(const platform::ScreenInfo& screen, const QRectF& anchorRect) {
  using platform::maxX;
  using platform::maxY;
  using platform::minX;
  using platform::minY;
  const QRectF& frame = screen.frame;
  // The first choice is just inside the anchor's right edge. If that passes the screen's right
  // margin, x moves inside the anchor's left edge, kept at least the margin from the screen's left
  // edge.
  double x = maxX(anchorRect) - kRevealHorizontalInset;
  if (x > maxX(frame) - kRevealScreenMargin) {
    x = std::max(minX(anchorRect) + kRevealHorizontalInset, minX(frame) + kRevealScreenMargin);
  }
  // A panel in the lower half of the screen comes out at the bottom edge: the same distances,
  // measured from there (the placement space grows upwards).
  const bool bottomPanel = anchorRect.center().y() < frame.center().y();
  // y is the approach point, kRevealApproachDistance from the panel's edge but at least
  // kRevealScreenMargin inside the frame. yEdge sits kRevealEdgeInset from that same edge.
  const double y = bottomPanel ? std::min(maxY(frame) - kRevealScreenMargin, minY(frame) + kRevealApproachDistance)
                               : std::max(minY(frame) + kRevealScreenMargin, maxY(frame) - kRevealApproachDistance);
  const double yEdge = bottomPanel ? minY(frame) + kRevealEdgeInset : maxY(frame) - kRevealEdgeInset;

  // Each move is a real motion event, which is what makes a hidden panel come out.
  int32_t code = warpCursor(screen, QPointF(x, y));
  // Stops at the first failed move, so the edge move never runs after a failed approach.
  if (code != 0) {
    logLine(QStringLiteral("[ZQ-Mac][Mousehole] Pre-reveal warp failed code=%1").arg(code));
    return false;
  }
  code = warpCursor(screen, QPointF(x, yEdge));
  if (code != 0) {
    logLine(QStringLiteral("[ZQ-Mac][Mousehole] Menu bar reveal warp failed code=%1").arg(code));
    return false;
  }
  logLine(QString::asprintf("[ZQ-Mac][Mousehole] Menu bar reveal sequence x=%.1f y=%.1f", x, yEdge));
  return true;
}

int32_t AppDelegate::warpCursor(const platform::ScreenInfo& screen, QPointF point) {
  // Without a pointer service, the return is kNoScreen and nothing moves.
  if (!services_.pointer) return platform::Pointer::kNoScreen;
  // Converts from coordinates that grow upwards to screen-local ones measured down from the top.
  // In a frame with minX 1920 and maxY 1080, the point (2000, 1070) becomes (80, 10).
  const QPointF local(point.x() - platform::minX(screen.frame), platform::maxY(screen.frame) - point.y());
  return services_.pointer->moveTo(screen.name, local);
}

void AppDelegate::showMenuBarFocusOverlay(const platform::ScreenInfo& screen, const QRectF& rect) {
  // Deferred one more turn and shown with an empty completion. Nothing happens when no overlay
  // service is injected.
  runOnMain([screen, rect](AppDelegate& delegate) {
    if (delegate.services_.showMenuBarFocus)
      delegate.services_.showMenuBarFocus(screen, rect, kMenuBarFocusDuration, [] {});
  });
}

void AppDelegate::hideActivityWindow(const QString& reason) {
  // Nothing to hide without a controller or while it is already hidden; only an actual hide is
  // logged.
  if (!activityWindowController_ || !activityWindowController_->isVisible()) {
    return;
  }
  logLine(QStringLiteral("[ZQ-Mac] Hiding Activity window reason=") + reason);
  activityWindowController_->orderOut();
}

bool AppDelegate::handleReopen(bool hasVisibleWindows) {
  // Always reports the reopen as handled. The activity window is shown only when nothing is
  // visible.
  if (!hasVisibleWindows) showActivityWindowActivated();
  return true;
}

bool AppDelegate::handleReopen() {
  bool visible = services_.hasVisibleWindows ? services_.hasVisibleWindows() : false;
  // A visible activity window counts even when the injected check says no windows are visible.
  if (activityWindowController_ && activityWindowController_->isVisible()) visible = true;
  return handleReopen(visible);
}

void AppDelegate::handleActivationRequestFromAnotherCopy() {
  logLine("[ZQ-Mac] Reopen requested by another copy");
  // Comes forward first, then treats the request like a reopen.
  if (services_.activateIgnoringOtherApps) services_.activateIgnoringOtherApps();
  handleReopen();
}

void AppDelegate::handleKeyboardShortcutsRequestFromAnotherCopy() {
  logLine("[ZQ-Mac] Keyboard Shortcuts requested by another copy");
  showKeyboardShortcuts();
}

void AppDelegate::showKeyboardShortcuts() { menuHandler_->openHotkeySettings(); }

void AppDelegate::installKeyboardShortcutsKey() {
  // Installed once, and only once a QApplication exists.
  if (keyboardShortcutsKey_ || !qApp) return;
  std::weak_ptr<AppDelegate*> weak = self_;
  keyboardShortcutsKey_ = std::make_unique<KeyboardShortcutsKeyFilter>(
      [weak]() {
        if (std::shared_ptr<AppDelegate*> self = weak.lock()) (*self)->showKeyboardShortcuts();
      },
      [weak](const QWidget* window) {
        std::shared_ptr<AppDelegate*> self = weak.lock();
        if (!self) return false;
        HotkeySettingsWindowController* settings = (*self)->menuHandler_->hotkeySettingsController();
        return settings && window == static_cast<const QWidget*>(&settings->window());
      });
  // Installed on the application object, so the filter sees events for every window.
  qApp->installEventFilter(keyboardShortcutsKey_.get());
}

// ---- Termination ----

void AppDelegate::terminate() {
  // The first request answers terminateLater and schedules the flush, which quits when done. A
  // request made while the flush runs answers terminateNow and quits at once.
  if (handleTerminationRequest() == TerminateReply::terminateNow) {
    if (services_.quitApplication) services_.quitApplication();
  }
}

TerminateReply AppDelegate::handleTerminationRequest() {
  if (isTerminationFlushInProgress_) return TerminateReply::terminateNow;
  isTerminationFlushInProgress_ = true;
  services_.scheduler->async([this]() { flushTelemetryBeforeQuit(); });
  return TerminateReply::terminateLater;
}

QCoro::Task<void> AppDelegate::flushTelemetryBeforeQuit() {
  // Without a flush service it goes straight on to quitting.
  if (services_.flushUsageEvents) co_await services_.flushUsageEvents();
  // Cleared before the reply, so a later request starts a fresh flush.
  isTerminationFlushInProgress_ = false;
  replyToApplicationShouldTerminate(true);
}

void AppDelegate::replyToApplicationShouldTerminate(bool shouldTerminate) {
  // Quits only for a positive reply and only when a quit function is injected.
  if (shouldTerminate && services_.quitApplication) services_.quitApplication();
}

}  // namespace zq
