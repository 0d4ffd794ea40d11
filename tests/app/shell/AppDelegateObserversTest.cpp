/*
 * Tests the app delegate's reactions to workspace changes, posted notifications, reopen requests
 * and the review window. ObserverFixture runs startup with its output discarded, advances virtual
 * time past the launch follow-up, and clears the recorded calls, so each test sees only its own
 * effects. Most handlers do their work on a later scheduler turn, so tests post or trigger an
 * event, call runPending, then check calls, log lines captured from stdout, or the delegate's
 * windows.
 */
#include <gtest/gtest.h>

#include "app/feedback/SendFeedbackPanel.h"
#include "app/feedback/SendFeedbackWindow.h"
#include "app/tooltips/TooltipChainManager.h"
#include "app/tooltips/TooltipManager.h"
#include "app/tooltips/TooltipWindow.h"
#include "platform/testing/FakeScreens.h"
#include "tests/app/shell/ShellFixture.h"

namespace zq::shelltest {
namespace {

using platform::Millis;

// f is declared before delegate because the delegate is built from f.services().
struct ObserverFixture : ::testing::Test {
  ShellFixture f;
  AppDelegate delegate{f.services()};
  void SetUp() override {
    // Startup logs are captured only to keep them out of the test output.
    StdoutCapture quiet;
    delegate.performStartup();
    f.platform.scheduler.advance(Millis(200));  // launch follow-up done
    f.calls.clear();
  }
};

TEST_F(ObserverFixture, FrontmostChangeAppliesThatApplicationsPreferences) {
  // The fake resolver's answer; the traits and profession calls appear only when it is set, as the
  // next test shows.
  f.resolved = QStringLiteral("org.gnome.TextEditor");
  StdoutCapture out;
  f.workspace.bringToFront(0);
  f.workspace.addApplication(app(31, "org.gnome.TextEditor", "Text Editor"));
  f.workspace.bringToFront(31);
  // The observer hands its work to a later turn of the main loop.
  EXPECT_FALSE(f.calls.contains("setActive org.gnome.TextEditor"));
  f.platform.scheduler.runPending();

  // Each of traits and profession resolves the identifier again before applying it.
  EXPECT_EQ(f.calls, (QStringList{"setActive org.gnome.TextEditor", "resolve", "traits org.gnome.TextEditor", "resolve",
                                  "profession org.gnome.TextEditor"}));
  EXPECT_TRUE(out.lines().contains("[ZQ-Mac] Frontmost app changed to: org.gnome.TextEditor (Onboarding: false)"));
  ASSERT_TRUE(f.lastTargetApp.has_value());
  EXPECT_EQ(f.lastTargetApp->processIdentifier, 31);
}

TEST_F(ObserverFixture, FrontmostChangeWithNothingResolvedLogsBothMisses) {
  StdoutCapture out;
  f.workspace.addApplication(app(31, "org.gnome.TextEditor"));
  f.workspace.bringToFront(31);
  f.platform.scheduler.runPending();
  const QStringList lines = out.lines();
  EXPECT_TRUE(lines.contains("[ZQ-Mac][Traits] Unable to apply traits - no active bundleID"));
  EXPECT_TRUE(lines.contains("[ZQ-Mac][Profession] Unable to apply profession - no active bundleID"));
  // Without a resolved identifier both steps log a miss and apply nothing.
  EXPECT_FALSE(f.calls.contains("traits org.gnome.TextEditor"));
}

TEST_F(ObserverFixture, OwnActivationCountsOnlyDuringOnboarding) {
  f.resolved = kOwnBundleID;
  f.workspace.addApplication(app(kOwnPid, kOwnBundleID, "Zenquill"));
  f.workspace.bringToFront(kOwnPid);
  f.platform.scheduler.runPending();
  // Our own process coming forward is ignored while onboarding is off.
  EXPECT_TRUE(f.calls.isEmpty()) << f.calls.join(", ").toStdString();

  f.onboarding->active = true;
  // Moving another process forward first makes the next bringToFront a real change.
  f.workspace.bringToFront(0);
  f.workspace.bringToFront(kOwnPid);
  f.platform.scheduler.runPending();
  EXPECT_TRUE(f.calls.contains("setActive ai.zenquill.mac"));
  EXPECT_TRUE(f.calls.contains("profession ai.zenquill.mac"));
}

TEST_F(ObserverFixture, FrontmostChangeWithoutIdentifierIsIgnored) {
  // An application with an empty identifier triggers no calls at all.
  f.workspace.addApplication(app(31, QString(), "xterm"));
  f.workspace.bringToFront(31);
  f.platform.scheduler.runPending();
  EXPECT_TRUE(f.calls.isEmpty());
}

TEST_F(ObserverFixture, OpenSendFeedbackUsesTheCategoryOrFallsBackToBug) {
  StdoutCapture quiet;
  delegate.statusItem().performClick();
  ASSERT_TRUE(delegate.statusItem().isMenuOpen());
  f.platform.notifications.post(AppDelegate::kOpenSendFeedback, FeedbackCategory::support);
  f.platform.scheduler.runPending();
  ASSERT_NE(delegate.sendFeedbackWindowController(), nullptr);
  SendFeedbackWindowController* first = delegate.sendFeedbackWindowController();
  EXPECT_EQ(first->category(), FeedbackCategory::support);
  // The open menu was closed before the window came.
  EXPECT_FALSE(delegate.statusItem().isMenuOpen());

  // No object, or an object of another type: the first category; the open window is replaced.
  f.platform.notifications.post(AppDelegate::kOpenSendFeedback, QStringLiteral("support"));
  f.platform.scheduler.runPending();
  ASSERT_NE(delegate.sendFeedbackWindowController(), nullptr);
  EXPECT_EQ(delegate.sendFeedbackWindowController()->category(), FeedbackCategory::bug);
  EXPECT_TRUE(delegate.sendFeedbackWindowController()->isShown());
  // The first window closed (its close event, the policy put back) before the second showed.
  int closeEvents = 0;
  for (const ShellFixture::Event& event : f.events) closeEvents += event.name == "send_feedback_window_close_pressed";
  EXPECT_EQ(closeEvents, 1);
  using Policy = platform::ActivationPolicy::Policy;
  // regular for the first window, accessory when it closed, regular again for the second.
  EXPECT_EQ(f.activationPolicy.changes(), std::vector<Policy>({Policy::regular, Policy::accessory, Policy::regular}));

  // Closing the window drops the controller.
  delegate.sendFeedbackWindowController()->close();
  f.platform.scheduler.runPending();
  EXPECT_EQ(delegate.sendFeedbackWindowController(), nullptr);
}

TEST_F(ObserverFixture, FeedbackHelpRunsTheDelegatesTourAtTheFormsButtons) {
  StdoutCapture quiet;
  f.platform.notifications.post(AppDelegate::kOpenSendFeedback, FeedbackCategory::bug);
  f.platform.scheduler.runPending();
  SendFeedbackWindowController* controller = delegate.sendFeedbackWindowController();
  ASSERT_NE(controller, nullptr);
  // Help starts the feedback tooltip chain; the tooltip attaches to the controller's window.
  controller->panel().pressHelp();
  f.platform.scheduler.runPending();
  TooltipChainManager& chains = delegate.tooltipChainManager();
  ASSERT_TRUE(chains.activeChainID());
  EXPECT_EQ(chains.chainNames().value(*chains.activeChainID()), "Send Feedback Flow");
  ASSERT_TRUE(delegate.tooltipManager().isPresented()) << "the send button is found in the delegate's registry";
  EXPECT_EQ(delegate.tooltipManager().tooltipWindow()->attachedParent(), &controller->window());
  controller->close();
  // Closing the window ends the chain and hides the tooltip at once, before any pending work runs.
  EXPECT_FALSE(chains.activeChainID());
  EXPECT_FALSE(delegate.tooltipManager().isPresented());
  f.platform.scheduler.runPending();
}

TEST_F(ObserverFixture, BecomingActiveHidesTheActivityWindowOnlyBehindAReviewWindow) {
  ShellFixture& s = f;
  // Later launch state: make an activity window visible through a reopen.
  delegate.handleReopen(false);
  ASSERT_TRUE(delegate.activityWindowController()->isVisible());

  StdoutCapture first;
  s.platform.notifications.post(AppDelegate::kApplicationDidBecomeActive);
  s.platform.scheduler.runPending();
  // Becoming active with no review window only restarts loggers; the activity window stays.
  EXPECT_EQ(first.lines(), QStringList{"[ZQ-Mac] App became active - restarting loggers"});
  EXPECT_TRUE(delegate.activityWindowController()->isVisible());

  // With a review window visible, becoming active also hides the activity window and logs why.
  f.reviewWindowVisible = true;
  StdoutCapture second;
  s.platform.notifications.post(AppDelegate::kApplicationDidBecomeActive);
  s.platform.scheduler.runPending();
  EXPECT_EQ(second.lines(), (QStringList{"[ZQ-Mac] App became active - restarting loggers",
                                         "[ZQ-Mac] Hiding Activity window reason=diffOverlayActive"}));
  EXPECT_FALSE(delegate.activityWindowController()->isVisible());

  // Hiding a window that is not visible logs nothing.
  StdoutCapture third;
  delegate.hideActivityWindow("diffOverlayPresent");
  EXPECT_TRUE(third.lines().isEmpty());
}

TEST_F(ObserverFixture, ReopenShowsTheActivityWindowOnlyWithoutVisibleWindows) {
  // With visible windows, reopen returns true and creates no activity window.
  f.visibleWindows = true;
  EXPECT_TRUE(delegate.handleReopen());
  EXPECT_EQ(delegate.activityWindowController(), nullptr);

  f.visibleWindows = false;
  StdoutCapture out;
  // Another copy's request shows the activity window, activated, when none is visible.
  delegate.handleActivationRequestFromAnotherCopy();
  EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac] Reopen requested by another copy"});
  ASSERT_NE(delegate.activityWindowController(), nullptr);
  EXPECT_TRUE(recordedActivityWindow(delegate)->lastShowActivated);
  RecordingActivityWindow* controller = recordedActivityWindow(delegate);
  // Visible now: a further reopen changes nothing and the controller is reused.
  delegate.handleReopen();
  EXPECT_EQ(controller->showCount, 1);
  controller->orderOut();
  // After orderOut the same controller is shown again, so showCount reaches 2.
  delegate.handleReopen();
  EXPECT_EQ(delegate.activityWindowController(), controller);
  EXPECT_EQ(controller->showCount, 2);
}

TEST_F(ObserverFixture, MenuAndOnboardingNotificationsLogAndReachTheirHandlers) {
  StdoutCapture out;
  f.platform.notifications.post(AppDelegate::kOpenZenquillMenu);
  f.platform.notifications.post(AppDelegate::kApplicationDidResignActive);
  f.platform.notifications.post(AppDelegate::kOnboardingDidClose);
  // The step number travels in the notification's user info.
  f.platform.notifications.post(AppDelegate::kOnboardingStepDidChange, {}, {{"step", 3}});
  f.platform.notifications.post(AppDelegate::kShowMouseholeEffect);
  f.platform.scheduler.runPending();
  // Log order is not post order: the resign handling logs after the mousehole line.
  EXPECT_EQ(out.lines(),
            (QStringList{"[ZQ-Mac][Action] Open Zenquill Menu via notification invoked",
                         "[ZQ-Mac] Onboarding closed notification received",
                         "[ZQ-Mac][Action] Show Mousehole Effect via notification invoked",
                         "[ZQ-Mac] App resigned active - closing Action Menu",
                         "[ZQ-Mac] Action Menu closed — dismissing all submenus",
                         "[ZQ-Mac] Action Menu closed — dismissing all submenus",
                         "[ZQ-Mac][Mousehole] Abort reveal/spotlight: missing menu bar status item anchor"}));
  // The menu popped up once at the icon; resigning closed it (which cleans up) and then cleaned
  // up once more itself.
  EXPECT_EQ(f.statusItem.popUps().size(), 1u);
  EXPECT_FALSE(delegate.statusItem().isMenuOpen());
}

TEST_F(ObserverFixture, SessionObserverIsRegisteredOnlyWhereTheSessionCanBeWatched) {
  // A separate fixture so this delegate's startup can be given a session hook.
  ShellFixture g;
  std::function<void()> sessionHandler;
  AppDelegateServices services = g.services();
  services.observeSessionBecameActive = [&](std::function<void()> handler) { sessionHandler = std::move(handler); };
  AppDelegate watched(std::move(services));
  {
    StdoutCapture quiet;
    watched.performStartup();
  }
  // Startup registers the handler only because the hook was provided.
  ASSERT_TRUE(sessionHandler);
  StdoutCapture out;
  sessionHandler();
  EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac] Session became active - restarting loggers"});
}

TEST_F(ObserverFixture, TheReviewWindowClosesTheMenuAndMovesTheActivityWindowAside) {
  delegate.handleReopen(false);
  ASSERT_TRUE(delegate.activityWindowController()->isVisible());
  StdoutCapture out;
  delegate.statusItem().performClick();
  ASSERT_TRUE(delegate.statusItem().isMenuOpen());
  // Closes the open menu and moves the visible activity window aside in one call.
  delegate.prepareForReviewWindow();
  EXPECT_FALSE(delegate.statusItem().isMenuOpen());
  // Closing the menu cleans up, and the review window's step cleans up once more itself.
  EXPECT_EQ(out.lines(), (QStringList{"[ZQ-Mac] Action Menu closed — dismissing all submenus",
                                      "[ZQ-Mac] Action Menu closed — dismissing all submenus",
                                      "[ZQ-Mac] Hiding Activity window reason=diffOverlayPresent"}));
}

TEST_F(ObserverFixture, MouseholeEffectRevealsTheStatusItemOnItsScreen) {
  platform::testing::FakeScreens screens;
  screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1440, 900));
  // An empty tray rectangle and one on no screen both give no anchor.
  EXPECT_FALSE(StatusItemAnchor::fromTrayGeometry(QRect(), screens)) << "a tray without geometry";
  EXPECT_FALSE(StatusItemAnchor::fromTrayGeometry(QRect(5000, 0, 24, 24), screens));
  f.anchor = StatusItemAnchor::fromTrayGeometry(QRect(1300, 0, 24, 24), screens);
  ASSERT_TRUE(f.anchor);
  // The tray at y 0 lands at y 876 on the 900-pixel screen, which is 900 minus its 24-pixel
  // height.
  EXPECT_EQ(f.anchor->rect, QRectF(1300, 876, 24, 24));

  delegate.showMouseholeEffect();
  // The effect is queued; it is shown once, on the anchor's screen, after runPending.
  EXPECT_TRUE(f.menuBarFocusShown.empty()) << "on a later turn";
  f.platform.scheduler.runPending();
  ASSERT_EQ(f.menuBarFocusShown.size(), 1u);
  EXPECT_EQ(f.menuBarFocusShown[0].screen.name, "main");
  EXPECT_EQ(f.menuBarFocusShown[0].rect, QRectF(1300, 876, 24, 24));
}

}  // namespace
}  // namespace zq::shelltest
