#include "app/shell/AppDelegate.h"

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/shell/FocusLogger.h"
#include "app/shell/SingleInstanceGuard.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Preferences.h"
#include "platform/x11/Workspace.h"

namespace zq {

const QString AppDelegate::kHasSeenOnboardingKey = QStringLiteral("hasSeenOnboarding");
const QString AppDelegate::kHasSeenPostOnboardingTooltipKey = QStringLiteral("zq.hasSeenPostOnboardingTooltip");
const QString AppDelegate::kBundleIDMigrationCompletedKey = QStringLiteral("zq.bundleid-migration-completed");
const QString AppDelegate::kOpenSendFeedback = QStringLiteral("OpenSendFeedback");
const QString AppDelegate::kOpenZenquillMenu = QStringLiteral("OpenZenquillMenu");
const QString AppDelegate::kOnboardingDidClose = QStringLiteral("OnboardingDidClose");
const QString AppDelegate::kOnboardingStepDidChange = QStringLiteral("OnboardingStepDidChange");
const QString AppDelegate::kShowMouseholeEffect = QStringLiteral("ShowMouseholeEffect");
const QString AppDelegate::kGlobalShortcutsPausedKey = QStringLiteral("zq.globalShortcutsPaused");
const QString AppDelegate::kApplicationDidBecomeActive = QStringLiteral("ApplicationDidBecomeActive");
const QString AppDelegate::kApplicationDidResignActive = QStringLiteral("ApplicationDidResignActive");

namespace {

const char* boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

AppDelegate::AppDelegate(AppDelegateServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      usageEvents_(services_.trackEvent, services_.resolvedBundleID, services_.bundleDisplayName),
      self_(std::make_shared<AppDelegate*>(this)) {
  Q_ASSERT(services_.scheduler && services_.preferences && services_.notifications && services_.workspace);
  StatusMenuController::Collaborators collaborators;
  collaborators.target = this;
  collaborators.preferences = services_.preferences;
  collaborators.workspace = services_.workspace;
  collaborators.notifications = services_.notifications;
  collaborators.tooltipManager = &tooltipManager_;
  collaborators.tooltipChainManager = &tooltipChainManager_;
  collaborators.tooltipAnchors = &tooltipAnchors_;
  statusMenu_ = std::make_unique<StatusMenuController>(services_.statusMenu, collaborators);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::runOnMain(std::function<void(AppDelegate&)> work) {
  std::weak_ptr<AppDelegate*> weak = self_;
  services_.scheduler->async([weak, work = std::move(work)]() {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) work(**self);
  });
}

// ---- Start-up ----

void AppDelegate::performStartup() {
  if (!SingleInstanceGuard::checkSingleInstance(
          *services_.workspace, [this]() { terminate(); }, std::nullopt, services_.mainBundleIdentifier,
          services_.processIdentifier)) {
    return;
  }
  logLine("[ZQ-Mac] App initialization started (AppDelegate)");
  if (services_.prepareSharedServices) services_.prepareSharedServices();
  // The action model starts permissive and at once takes the state of the moment.
  actionMenuModel_ = std::make_unique<ActionMenuModel>(ActionMenuState{true, true});
  actionMenuModel_->setState(hotkeyActionState()());
  fillActionTable();
  bindHotkeys();
  setupStatusItem();
  runBundleIDMigrationIfNeeded();
  if (services_.focusLogger) services_.focusLogger->start();
  polishPopoverManager_.start(kPolishPopoverInterval);
  registerNotificationObservers();
  scheduleLaunchFollowUp();
  if (services_.trackEvent) {
    services_.trackEvent(QStringLiteral("app_launch_completed"), {}, std::nullopt, QStringLiteral("Zenquill"));
  }
  if (services_.refreshProfessionsCatalog) {
    std::function<void()> refresh = services_.refreshProfessionsCatalog;
    services_.scheduler->async([refresh]() { refresh(); });
  }
  logLine("[ZQ-Mac] App initialization completed");
}

void AppDelegate::fillActionTable() {
  // Every action holds the delegate weakly; the bodies of the others arrive with the action model.
  std::weak_ptr<AppDelegate*> weak = self_;
  auto action = [weak]() {
    return [weak]() {
      if (!weak.lock()) return;
    };
  };
  auto polish = [weak](bool autoReplace) {
    return [weak, autoReplace]() {
      if (std::shared_ptr<AppDelegate*> self = weak.lock()) (*self)->polishSelectedText(autoReplace);
    };
  };
  actions_ = ActionMenuActions{polish(false), polish(true), action(), action(), action(), action(), action(), action(),
                               action(),      action(),     action(), action(), action(), action(), action(), action()};
}

bool AppDelegate::checkAccessibilityTrustWithPrompt() {
  if (!services_.isAccessibilityTrusted) return false;
  if (services_.isAccessibilityTrusted(false)) return true;
  services_.isAccessibilityTrusted(true);
  return services_.isAccessibilityTrusted(false);
}

void AppDelegate::polishSelectedText(bool autoReplace) {
  logLine(QStringLiteral("[ZQ-Mac][Action] Polish Selected Text invoked autoReplace=") + boolText(autoReplace));
  if (!checkAccessibilityTrustWithPrompt()) return;
  statusItem_.cancelMenuTracking();
  statusItem_.dismissAllSubmenus();
  if (services_.triggerRewrite) services_.triggerRewrite(autoReplace, true, false, false);
}

void AppDelegate::bindHotkeys() {
  if (!services_.hotKeyBackend || !services_.attentionRequest || !actions_) return;
  HotkeyConfigurationService& configuration =
      services_.hotkeyConfiguration ? *services_.hotkeyConfiguration : HotkeyConfigurationService::shared();
  std::weak_ptr<AppDelegate*> weak = self_;
  ActionMenuHotkeyBinder::Gates gates;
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
  environment.reportUsageEvent = [weak](const QString& event, const QMap<QString, QString>& properties) {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) (*self)->usageEvents_.send(event, properties);
  };
  hotkeyBinder_ =
      std::make_unique<ActionMenuHotkeyBinder>(configuration, *actions_, std::move(gates), std::move(environment));
}

bool AppDelegate::isGlobalShortcutBlocked() {
  if (!onboardingManager_.isActive) {
    return services_.preferences->boolValue(kGlobalShortcutsPausedKey).value_or(false);
  }
  const std::optional<int> step = onboardingManager_.currentStep;
  if (step == kShortcutPracticeStep && onboardingManager_.currentStage == kShortcutPracticeStage) return false;
  if (step == kFirstPolishStep) return false;
  runOnMain([](AppDelegate& delegate) { delegate.onboardingManager_.refocus(); });
  return true;
}

bool AppDelegate::isOnboardingShortcutPractice() const {
  return onboardingManager_.isActive && onboardingManager_.currentStep == kShortcutPracticeStep &&
         onboardingManager_.currentStage == kShortcutPracticeStage;
}

std::function<ActionMenuState()> AppDelegate::hotkeyActionState() const {
  std::weak_ptr<AppDelegate*> weak = self_;
  return [weak]() {
    if (!weak.lock()) return ActionMenuState{};
    ActionMenuState state;
    state.canNext = true;
    state.canLike = true;
    state.canUndo = false;  // nothing can be undone until an undo service exists
    return state;
  };
}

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
  services_.scheduler->after(kLaunchFollowUpDelay, [weak]() {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) (*self)->runLaunchFollowUp();
  });
}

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
    return;
  }
  preferences.setBool(kHasSeenPostOnboardingTooltipKey, false);
  if (postOnboardingTooltipWorkItem_) {
    postOnboardingTooltipWorkItem_->cancel();
    postOnboardingTooltipWorkItem_.reset();
  }
  onboardingManager_.show(1, []() {});
}

void AppDelegate::showActivityWindowActivated() {
  if (!activityWindowController_) {
    activityWindowController_ = std::make_unique<ActivityWindowControllerStandIn>(*services_.notifications);
  }
  activityWindowController_->show(true);
}

// ---- Observers ----

void AppDelegate::registerNotificationObservers() {
  platform::NotificationCenter& center = *services_.notifications;
  std::weak_ptr<AppDelegate*> weak = self_;
  auto withDelegate = [weak](std::function<void(AppDelegate&)> work) {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) (*self)->runOnMain(std::move(work));
  };

  // 1
  observerTokens_.push_back(center.addObserver(kOpenSendFeedback, [withDelegate](const platform::Notification& note) {
    logLine("[ZQ-Mac][Action] Open Send Feedback via notification invoked");
    FeedbackCategory category = FeedbackCategory::bug;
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
        if (value.isValid() && ok) step = number;
        withDelegate([step](AppDelegate& delegate) { delegate.handleOnboardingStepChanged(step); });
      }));
  // 9
  observerTokens_.push_back(center.addObserver(kShowMouseholeEffect, [withDelegate](const platform::Notification&) {
    logLine("[ZQ-Mac][Action] Show Mousehole Effect via notification invoked");
    withDelegate([](AppDelegate& delegate) { delegate.showMouseholeEffect(); });
  }));
}

void AppDelegate::handleFrontmostApplicationChange(const platform::RunningApplication& application) {
  const QString& bundleID = application.bundleIdentifier;
  if (!application.isValid() || bundleID.isEmpty()) return;
  const bool onboardingActive = onboardingManager_.isActive;
  if (bundleID == services_.mainBundleIdentifier && !onboardingActive) return;
  logLine(QStringLiteral("[ZQ-Mac] Frontmost app changed to: ") + bundleID + QStringLiteral(" (Onboarding: ") +
          boolText(onboardingActive) + QStringLiteral(")"));
  if (services_.setActiveBundleID) services_.setActiveBundleID(bundleID);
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
  if (services_.updateLastTargetApp) services_.updateLastTargetApp(application);
}

// ---- Menu item handlers ----
// Each item reaches its handler here; what the handlers do arrives with the menu actions.

void AppDelegate::handlePolishSelectedText(QAction*) {}
void AppDelegate::handleFastPolish(QAction*) {}
void AppDelegate::handleOpenSendFeedback(QAction*) {}
void AppDelegate::handleOpenActivityWindow(QAction*) {}
void AppDelegate::handleOpenHotkeySettings(QAction*) {}
void AppDelegate::handleOpenPrivacyPolicy(QAction*) {}
void AppDelegate::handleOpenTerms(QAction*) {}
void AppDelegate::handleQuitApp(QAction*) {}
void AppDelegate::handleOpenOnboarding(QAction*) {}
void AppDelegate::handleOpenBundleIDManagement(QAction*) {}
void AppDelegate::handleDebugAX(QAction*) {}
void AppDelegate::handleClearPolishPopupSnooze(QAction*) {}
void AppDelegate::handleShowPostOnboardingTooltips(QAction*) {}
void AppDelegate::handleShowActionMenuTooltips(QAction*) {}
void AppDelegate::handleShowOnboardingStep5Tooltips(QAction*) {}
void AppDelegate::handleShowDesiredWritingTraitsTooltips(QAction*) {}
void AppDelegate::handleToggleTrait(QAction*) {}
void AppDelegate::handleToggleGlobalShortcuts(QAction*) {}
void AppDelegate::handleToggleLocalTelemetryReporting(QAction*) {}
void AppDelegate::handleShareDestination(QAction*) {}
void AppDelegate::handleCopyShareLink(QAction*) {}

// ---- Windows and reopen ----

void AppDelegate::showSendFeedbackWindow(FeedbackCategory category) {
  if (sendFeedbackWindowController_) {
    std::unique_ptr<SendFeedbackWindowControllerStandIn> previous = std::move(sendFeedbackWindowController_);
    previous->close();
  }
  const uint64_t generation = ++sendFeedbackWindowGeneration_;
  std::weak_ptr<AppDelegate*> weak = self_;
  // Dropped on a later turn (the controller must not be destroyed inside its own close), and only
  // when it is still the current one.
  auto controller = std::make_unique<SendFeedbackWindowControllerStandIn>(category, [weak, generation]() {
    if (std::shared_ptr<AppDelegate*> self = weak.lock()) {
      (*self)->runOnMain([generation](AppDelegate& delegate) {
        if (delegate.sendFeedbackWindowGeneration_ == generation) delegate.sendFeedbackWindowController_.reset();
      });
    }
  });
  sendFeedbackWindowController_ = std::move(controller);
  sendFeedbackWindowController_->show();
}

void AppDelegate::prepareForReviewWindow() {
  if (!statusMenu_->isSetUp()) return;
  cancelMenuTracking();
  dismissAllSubmenus();
  hideActivityWindow(QStringLiteral("diffOverlayPresent"));
}

void AppDelegate::showMouseholeEffect() {
  const std::optional<StatusItemAnchor> anchor =
      services_.statusItemAnchor ? services_.statusItemAnchor() : std::nullopt;
  if (!anchor) {
    logLine("[ZQ-Mac][Mousehole] Abort reveal/spotlight: missing menu bar status item anchor");
    return;
  }
  // Linux panels do not hide the way a menu bar does, and moving the person's pointer to show
  // one would be a surprise: the reveal goes straight to the focus overlay.
  runOnMain([first = *anchor](AppDelegate& delegate) {
    const std::optional<StatusItemAnchor> again =
        delegate.services_.statusItemAnchor ? delegate.services_.statusItemAnchor() : std::nullopt;
    const StatusItemAnchor& use = again ? *again : first;
    if (delegate.services_.showMenuBarFocus) delegate.services_.showMenuBarFocus(use.screen, use.rect);
  });
}

void AppDelegate::hideActivityWindow(const QString& reason) {
  if (!activityWindowController_ || !activityWindowController_->hasWindow || !activityWindowController_->isVisible) {
    return;
  }
  logLine(QStringLiteral("[ZQ-Mac] Hiding Activity window reason=") + reason);
  activityWindowController_->orderOut();
}

bool AppDelegate::handleReopen(bool hasVisibleWindows) {
  if (!hasVisibleWindows) showActivityWindowActivated();
  return true;
}

bool AppDelegate::handleReopen() {
  bool visible = services_.hasVisibleWindows ? services_.hasVisibleWindows() : false;
  if (activityWindowController_ && activityWindowController_->isVisible) visible = true;
  return handleReopen(visible);
}

void AppDelegate::handleActivationRequestFromAnotherCopy() {
  logLine("[ZQ-Mac] Reopen requested by another copy");
  if (services_.activateIgnoringOtherApps) services_.activateIgnoringOtherApps();
  handleReopen();
}

// ---- Termination ----

void AppDelegate::terminate() {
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
  if (services_.flushUsageEvents) co_await services_.flushUsageEvents();
  isTerminationFlushInProgress_ = false;
  replyToApplicationShouldTerminate(true);
}

void AppDelegate::replyToApplicationShouldTerminate(bool shouldTerminate) {
  if (shouldTerminate && services_.quitApplication) services_.quitApplication();
}

}  // namespace zq
