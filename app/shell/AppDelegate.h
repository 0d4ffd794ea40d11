#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include <QCoroTask>

#include "app/actionmenu/ActionMenuActions.h"
#include "app/actionmenu/ActionMenuHotkeyBinder.h"
#include "app/actionmenu/ActionMenuModel.h"
#include "app/actionmenu/ActionMenuState.h"
#include "app/actionmenu/FeedbackCategory.h"
#include "app/activity/ActivityWindowPresenter.h"
#include "app/backend/UsageEventReporter.h"
#include "app/feedback/SendFeedbackWindowController.h"
#include "app/onboarding/OnboardingControl.h"
#include "app/popover/PolishPopoverControl.h"
#include "app/shell/AppDelegateServices.h"
#include "app/shell/MenuHandler.h"
#include "app/shell/StatusMenuController.h"
#include "app/shell/StatusMenuTarget.h"
#include "app/shell/TerminateReply.h"
#include "app/tooltips/TooltipAnchorRegistry.h"
#include "app/tooltips/TooltipChainManager.h"
#include "app/tooltips/TooltipFlow.h"
#include "app/tooltips/TooltipManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/x11/Pointer.h"
#include "platform/x11/RunningApplication.h"

namespace zq {

class KeyboardShortcutsKeyFilter;

// The application's one delegate: runs the start-up sequence, owns the shell's long-lived
// objects, registers the application-wide observers, answers reopen requests and runs the quit
// hand-shake that lets queued usage events go out first. Main thread only.
class AppDelegate : public QObject, public StatusMenuTarget {
  Q_OBJECT

 public:
  static constexpr platform::Millis kLaunchFollowUpDelay{100};
  static constexpr platform::Millis kPolishPopoverInterval{100};

  static const QString kHasSeenOnboardingKey;             // "hasSeenOnboarding"
  static const QString kHasSeenPostOnboardingTooltipKey;  // "zq.hasSeenPostOnboardingTooltip"
  static const QString kBundleIDMigrationCompletedKey;    // "zq.bundleid-migration-completed"
  static const QString& kOpenSendFeedback;                // "OpenSendFeedback"
  static const QString kOpenZenquillMenu;                 // "OpenZenquillMenu"
  static const QString kOnboardingDidClose;               // "OnboardingDidClose"
  static const QString kOnboardingStepDidChange;          // "OnboardingStepDidChange"
  static const QString kShowMouseholeEffect;              // "ShowMouseholeEffect"
  static const QString kGlobalShortcutsPausedKey;         // "zq.globalShortcutsPaused"
  // The onboarding steps and stage at which the hot keys act during onboarding.
  static constexpr int kShortcutPracticeStep = 3;
  static constexpr int kShortcutPracticeStage = 2;
  static constexpr int kFirstPolishStep = 4;
  // Posted by the composition root when the application gains or loses the focus.
  static const QString kApplicationDidBecomeActive;   // "ApplicationDidBecomeActive"
  static const QString& kApplicationDidResignActive;  // "ApplicationDidResignActive"

  explicit AppDelegate(AppDelegateServices services, QObject* parent = nullptr);
  ~AppDelegate() override;

  // Launch finished: the start-up sequence.
  void applicationDidFinishLaunching() { performStartup(); }
  void performStartup();

  // The standard terminate request (the Quit action, a quit signal, the session ending, a second
  // copy stopping itself): asks handleTerminationRequest and ends the event loop when it may.
  void terminate();
  TerminateReply handleTerminationRequest();
  // The answer to a terminate-later reply.
  void replyToApplicationShouldTerminate(bool shouldTerminate);
  bool isTerminationFlushInProgress() const { return isTerminationFlushInProgress_; }

  // A reopen request (here: another copy asked this one to come forward). Answers true.
  bool handleReopen(bool hasVisibleWindows);
  bool handleReopen();  // with the application's own answer about visible windows
  // Another copy of the application asked this one to come forward: handled as a reopen.
  void handleActivationRequestFromAnotherCopy();
  // Another copy was started to open the "Keyboard Shortcuts" window (the desktop entry's action).
  void handleKeyboardShortcutsRequestFromAnotherCopy();
  // The "Keyboard Shortcuts" window, brought to the front (made on first use). Ctrl+, in any of
  // our windows, the desktop entry's action and the hot-key conflict notice all open it here.
  void showKeyboardShortcuts();

  // The status item and its menu.
  void setupStatusItem();
  void buildActionMenu() { statusMenu_->buildActionMenu(); }
  // Every part that takes over from the menu closes it first, then cleans up.
  void cancelMenuTracking() { statusMenu_->cancelMenuTracking(); }
  void dismissAllSubmenus() { statusMenu_->dismissAllSubmenus(); }

  // The menu items' handlers.
  void handlePolishSelectedText(QAction* sender) override;
  void handleFastPolish(QAction* sender) override;
  void handleOpenSendFeedback(QAction* sender) override;
  void handleOpenActivityWindow(QAction* sender) override;
  void handleOpenHotkeySettings(QAction* sender) override;
  void handleOpenPrivacyPolicy(QAction* sender) override;
  void handleOpenTerms(QAction* sender) override;
  void handleQuitApp(QAction* sender) override;
  void handleOpenOnboarding(QAction* sender) override;
  void handleOpenBundleIDManagement(QAction* sender) override;
  void handleDebugAX(QAction* sender) override;
  void handleClearPolishPopupSnooze(QAction* sender) override;
  void handleShowPostOnboardingTooltips(QAction* sender) override;
  void handleShowActionMenuTooltips(QAction* sender) override;
  void handleShowOnboardingStep5Tooltips(QAction* sender) override;
  void handleShowDesiredWritingTraitsTooltips(QAction* sender) override;
  void handleToggleTrait(QAction* sender) override;
  void handleToggleGlobalShortcuts(QAction* sender) override;
  void handleToggleLocalTelemetryReporting(QAction* sender) override;
  void handleShareDestination(QAction* sender) override;
  void handleCopyShareLink(QAction* sender) override;

  // "share_flow_started" with the destination's identifier (or "copy_link").
  void trackShareFlowStarted(const QString& destination);
  // Replaces the clipboard with the share invitation, or the product site's address when there is
  // no invitation; an unparsable address leaves the clipboard empty.
  void copyShareMessageToPasteboard();
  // Runs the guided tours as one chain: logs, prepares the screen (closes submenus, opens the
  // traits submenu or onboarding at step 5 when a tour needs them) and then starts the chain.
  // Returns at once; the rest runs on later turns while the delegate exists.
  void showTooltipFlow(const std::vector<TooltipFlow>& flows);
  // The waits of the preparation.
  static constexpr platform::Millis kTooltipFlowSubmenuCloseDelay{100};
  static constexpr platform::Millis kTooltipFlowTraitsSubmenuDelay{200};
  static constexpr platform::Millis kTooltipFlowOnboardingDelay{500};
  // Between the steps of a tour.
  static constexpr platform::Millis kTooltipFlowStepDelay{50};
  // The onboarding step whose tile the step-5 tour points at.
  static constexpr int kTooltipFlowOnboardingStep = 5;

  void showSendFeedbackWindow(FeedbackCategory category);
  // What the overlay engine asks of the shell after every review-window update: the status menu
  // and its submenus close and the activity window steps aside ("diffOverlayPresent").
  void prepareForReviewWindow();
  // Points the person at the status item (onboarding's "ShowMouseholeEffect"): shows a panel that
  // hides at the screen edge by moving the pointer there, then dims the screen around the icon.
  void showMouseholeEffect();
  static constexpr double kMenuBarFocusDuration = 3.0;
  // Where the pointer goes for the reveal: this far inside the icon's far edge (or near edge, by
  // the right screen edge), this far from the screen edge the panel sits on, then onto that edge.
  static constexpr double kRevealHorizontalInset = 56;
  static constexpr double kRevealScreenMargin = 2;
  static constexpr double kRevealApproachDistance = 36;
  static constexpr double kRevealEdgeInset = 1;

  // Where the status item is: the tray's answer, else the registered status-item anchor while it
  // is on screen (on its screen, or the main one); else nothing.
  std::optional<StatusItemAnchor> statusItemAnchor() const;
  // Moves the pointer near, then onto, the screen edge of the panel holding `anchorRect`. Answers
  // whether both moves went through.
  bool revealMenuBar(const platform::ScreenInfo& screen, const QRectF& anchorRect);
  // Moves the pointer to `point` (placement space) on `screen`; 0 or the pointer's error code
  // (platform::Pointer::kNoScreen when the screen is gone or there is no pointer).
  int32_t warpCursor(const platform::ScreenInfo& screen, QPointF point);
  // Dims the screen around `rect` for kMenuBarFocusDuration, on a later turn.
  void showMenuBarFocusOverlay(const platform::ScreenInfo& screen, const QRectF& rect);

  // Onboarding's two requests. Callable from any thread: they act on the main thread on the
  // delegate registered with registerApplicationDelegate, and do nothing without one.
  static void requestCancelPendingOnboardingTooltip(const QString& reason);
  static void requestPostOnboardingTooltipReset(const QString& reason);
  // The composition root's delegate (null: none); a delegate that goes away unregisters itself.
  static void registerApplicationDelegate(AppDelegate* delegate);
  // Forgets the pending onboarding tooltip and cancels its work item.
  void cancelPendingOnboardingTooltip();
  std::optional<int> pendingOnboardingTooltipStep() const { return pendingOnboardingTooltipStep_; }
  // Onboarding closed: the activity window comes up behind the other windows.
  void handleOnboardingClosed();
  // Onboarding moved to another step: a pending or visible guided tooltip goes. Without a step
  // nothing happens.
  void handleOnboardingStepChanged(std::optional<int> step);
  void hideActivityWindow(const QString& reason);
  void runBundleIDMigrationIfNeeded();

  // Hot-key gates. Blocked: outside onboarding, the pause preference; during onboarding, every
  // step but the shortcut practice and the first polish, and then the onboarding window is
  // brought back to the front on a later turn.
  bool isGlobalShortcutBlocked();
  bool isOnboardingShortcutPractice() const;
  // The action state of the moment; all flags false once the delegate is gone. Made at start-up.
  std::function<ActionMenuState()> hotkeyActionState() const;

  // The polish action behind the menu items and both hot keys: after the accessibility trust
  // check (with its prompt), closes the menu and asks the rewrite pipeline for a request.
  void polishSelectedText(bool autoReplace);
  bool checkAccessibilityTrustWithPrompt();
  // Trusted now; otherwise asks with the prompt and answers whether trust came.
  static bool checkAccessibilityTrustWithPrompt(const std::function<bool(bool prompt)>& isTrusted);

  // What the observer of another application coming forward does on the main thread.
  void handleFrontmostApplicationChange(const platform::RunningApplication& application);

  // Shell objects, for the rest of the shell and for tests.
  StatusMenuController& statusItem() { return *statusMenu_; }
  TooltipManager& tooltipManager() { return *tooltipManager_; }
  TooltipChainManager& tooltipChainManager() { return *tooltipChainManager_; }
  TooltipAnchorRegistry& tooltipAnchors() { return *tooltipAnchors_; }
  OnboardingControl& onboardingManager() { return *onboardingManager_; }
  // Both outlive the delegate, as the shared managers do.
  std::shared_ptr<OnboardingControl> sharedOnboardingManager() const { return onboardingManager_; }
  std::shared_ptr<PolishPopoverControl> sharedPolishPopoverManager() const { return polishPopoverManager_; }
  MenuHandler& menuHandler() { return *menuHandler_; }
  // Made on the first show, kept for the rest of the run.
  ActivityWindowPresenter* activityWindowController() { return activityWindowController_.get(); }
  SendFeedbackWindowController* sendFeedbackWindowController() { return sendFeedbackWindowController_.get(); }
  const std::optional<ActionMenuActions>& actions() const { return actions_; }
  ActionMenuHotkeyBinder* hotkeyBinder() { return hotkeyBinder_.get(); }
  ActionMenuModel* actionMenuModel() { return actionMenuModel_.get(); }
  const UsageEventReporter& usageEvents() const { return usageEvents_; }

 private:
  void fillActionTable();
  void bindHotkeys();
  void registerNotificationObservers();
  // Ctrl+, in any of our windows opens the "Keyboard Shortcuts" window.
  void installKeyboardShortcutsKey();
  void scheduleLaunchFollowUp();
  void runLaunchFollowUp();
  void showActivityWindowActivated();
  QCoro::Task<void> flushTelemetryBeforeQuit();
  // The activity window's controller, made on first use.
  // Null only where the services make no activity window.
  ActivityWindowPresenter* ensureActivityWindowController();
  // The two phases of a tour; every wait is followed by a check that the delegate still exists.
  static QCoro::Task<void> runTooltipFlow(std::weak_ptr<AppDelegate*> weak, platform::Scheduler* scheduler,
                                          std::vector<TooltipFlow> flows, QString name);
  void startTooltipChain(const std::vector<TooltipFlow>& flows, const QString& name);
  // Runs `work` on a later turn of the main loop while this delegate still exists.
  void runOnMain(std::function<void(AppDelegate&)> work);
  // Closes the status menu and everything it opened.
  void closeMenu();
  // A status-menu usage event: "source" "status_item", the item's surface and control, and extras.
  void sendMenuEvent(const QString& event, const QString& surface, const QString& control,
                     QMap<QString, QString> extras = {}, const QString& controlType = QStringLiteral("menu_item"));
  void runAction(ActionMenuActions::Action ActionMenuActions::*action);
  void openPage(const QString& address);

  AppDelegateServices services_;

  std::unique_ptr<TooltipManager> tooltipManager_;
  // The one anchor registry (shared with the anchor modifiers) and the one tour runner.
  std::unique_ptr<TooltipAnchorRegistry> tooltipAnchors_;
  std::unique_ptr<TooltipChainManager> tooltipChainManager_;
  std::unique_ptr<StatusMenuController> statusMenu_;
  std::unique_ptr<SendFeedbackWindowController> sendFeedbackWindowController_;
  uint64_t sendFeedbackWindowGeneration_ = 0;
  std::unique_ptr<ActivityWindowPresenter> activityWindowController_;
  std::shared_ptr<OnboardingControl> onboardingManager_;
  std::unique_ptr<MenuHandler> menuHandler_;
  std::unique_ptr<ActionMenuModel> actionMenuModel_;
  std::unique_ptr<ActionMenuHotkeyBinder> hotkeyBinder_;
  std::unique_ptr<KeyboardShortcutsKeyFilter> keyboardShortcutsKey_;
  UsageEventReporter usageEvents_;
  std::optional<ActionMenuActions> actions_;
  bool isTerminationFlushInProgress_ = false;
  platform::WorkItemRef postOnboardingTooltipWorkItem_;
  // Nothing schedules an onboarding tooltip or records its step yet; both are only cleared.
  platform::WorkItemRef onboardingTooltipWorkItem_;
  std::optional<int> pendingOnboardingTooltipStep_;

  // The polish button's watcher, from the composition root; none: nothing watches.
  std::shared_ptr<PolishPopoverControl> polishPopoverManager_;

  // The observers stay for the life of the delegate, which is the life of the process.
  std::vector<platform::NotificationCenter::Token> observerTokens_;
  // Weak handle for blocks and tasks that must do nothing once the delegate is gone.
  std::shared_ptr<AppDelegate*> self_;
};

}  // namespace zq
