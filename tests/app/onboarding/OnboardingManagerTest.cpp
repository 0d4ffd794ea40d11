/*
 * Tests the onboarding manager and the pieces it drives, through the fixture: the key-cap symbols
 * and step list, the gate table that decides Back, Continue and Return for each step, how show,
 * setStep and close move the manager's state and the activation policy, refocus logging, the left
 * pane's buttons, stage notifications and permission polling, the right pane's confetti and the
 * window's geometry helpers. Time moves only when a test calls runPending or advance on the
 * fixture's scheduler. flushDeletes is called wherever a test must see that an object released
 * with deleteLater survives the current call and is gone a turn later.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

#include "app/onboarding/OnboardingGate.h"
#include "app/onboarding/OnboardingLeftView.h"
#include "app/onboarding/OnboardingRightView.h"
#include "app/onboarding/OnboardingStepRow.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/onboarding/OnboardingWindowButton.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/ui/StyledButton.h"
#include "tests/app/onboarding/OnboardingFixture.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using onboardingtest::OnboardingFixture;
using Policy = platform::ActivationPolicy::Policy;

// Needs an open window, since windowController() is null once the run has closed; qobject_cast
// gives null if the pane is of another type.
OnboardingLeftView* leftPane(OnboardingManager& manager) {
  return qobject_cast<OnboardingLeftView*>(manager.windowController()->window()->leftPane());
}

TEST(OnboardingStep, KeyCapSymbolsKeepTheirOrderAndStepsCompareEveryField) {
  struct Case {
    uint64_t flags;
    QStringList symbols;
  };
  // Symbols come out in one fixed order whatever the bit order; the last case shows that bits with
  // no symbol of their own (0x1, 0x10000) add nothing.
  const Case cases[] = {
      {0, {}},
      {0x120000, {"Super", "Shift"}},
      {0x1E0000, {"Super", "Shift", "Alt", "Ctrl"}},
      {0x40000 | 0x80000 | 0x1 | 0x10000, {"Alt", "Ctrl"}},  // other bits are ignored
  };
  for (const Case& c : cases) EXPECT_EQ(modifierKeyCapSymbols(c.flags), c.symbols) << c.flags;

  const QList<OnboardingStep> steps = OnboardingStep::allSteps(OnboardingStep::fallbackPolishShortcut());
  ASSERT_EQ(steps.size(), 5);
  // A copy compares equal, and changing mediaURL alone makes it unequal, so equality takes that
  // field into account.
  OnboardingStep other = steps[0];
  EXPECT_EQ(other, steps[0]);
  other.mediaURL = steps[1].mediaURL;
  EXPECT_NE(other, steps[0]);  // only the still differs
  // Each allSteps call makes fresh ids: the same step from two calls differs in id.
  EXPECT_NE(steps[0].id, OnboardingStep::allSteps(OnboardingStep::fallbackPolishShortcut())[0].id);
  // Step four's body embeds the shortcut text it is given, here the fallback one.
  EXPECT_EQ(steps[3].body, "Highlight the text and type Super+Shift+X to see your first polish.");
  EXPECT_EQ(steps[4].title, QString::fromUtf8("Congrats, You\u2019re Ready to Polish Your Writing"));
  for (const OnboardingStep& step : steps) EXPECT_EQ(step.mediaURL.scheme(), "qrc");
}

TEST(OnboardingGate, ControlsPerStep) {
  using Return = OnboardingGate::ReturnKey;
  const QString permission = "Enable Accessibility to continue.";
  const QString walkthrough = "Complete the walkthrough to continue.";
  struct Row {
    const char* name;
    int step;
    bool permission;
    int stage;
    int example;
    bool back;
    bool continueEnabled;
    QString hint;
    Return returnKey;
  };
  // Reading the rows: Back is off only at step 1; step 2 needs permission; step 3 needs stage 4;
  // step 4 needs stage 3 on example 2, or example index 3 at any stage; step 5 and anything past
  // the count never continue. Return follows Continue, except that step 2 without permission opens
  // the settings.
  const Row rows[] = {
      {"1", 1, false, 0, 0, false, true, "", Return::continueButton},
      {"2 without permission", 2, false, 0, 0, true, false, permission, Return::openSettings},
      {"2 with permission", 2, true, 0, 0, true, true, "", Return::continueButton},
      {"3 stage 0", 3, true, 0, 0, true, false, walkthrough, Return::nothing},
      {"3 stage 3", 3, true, 3, 0, true, false, walkthrough, Return::nothing},
      {"3 stage 4", 3, true, 4, 0, true, true, "", Return::continueButton},
      {"4 example 0 applied", 4, true, 3, 0, true, false, walkthrough, Return::nothing},
      {"4 example 1 applied", 4, true, 3, 1, true, false, walkthrough, Return::nothing},
      {"4 example 2 stage 2", 4, true, 2, 2, true, false, walkthrough, Return::nothing},
      {"4 example 2 stage 3", 4, true, 3, 2, true, true, "", Return::continueButton},
      {"4 example 3 stage 0", 4, true, 0, 3, true, true, "", Return::continueButton},
      {"5", 5, true, 0, 0, true, false, "", Return::nothing},
      {"beyond the list", 9, true, 0, 0, true, false, "", Return::nothing},
  };
  for (const Row& r : rows) {
    // Arguments are step, step count, permission, stage and example index.
    const OnboardingGate gate = OnboardingGate::of(r.step, 5, r.permission, r.stage, r.example);
    EXPECT_EQ(gate.backEnabled, r.back) << r.name;
    EXPECT_EQ(gate.continueEnabled, r.continueEnabled) << r.name;
    // Prominence tracks enablement in every row.
    EXPECT_EQ(gate.continueProminent, r.continueEnabled) << r.name;
    EXPECT_EQ(gate.continueHint, r.hint) << r.name;
    EXPECT_EQ(gate.returnKey, r.returnKey) << r.name;
  }
}

TEST(OnboardingManager, ShowClampsTheStepAndSwitchesThePolicyForTheRun) {
  // Each pair is (asked, opened): 0 rises to 1, 9 falls to the count 5, and 3 is kept.
  for (const auto& [asked, opened] : {std::pair{0, 1}, std::pair{9, 5}, std::pair{3, 3}}) {
    OnboardingFixture f;
    f.manager->show(asked, [] {});
    EXPECT_TRUE(f.manager->isActive());
    EXPECT_EQ(f.manager->currentStep(), opened) << asked;
    EXPECT_EQ(f.activationPolicy.changes(), std::vector<Policy>{Policy::regular});
    // The run remembers the policy it replaced so close can put it back; accessory is what the
    // fake started with.
    EXPECT_EQ(f.manager->previousActivationPolicy(), Policy::accessory);
    EXPECT_TRUE(f.manager->window()->isVisible());
    EXPECT_EQ(f.manager->window()->size(), QSize(900, 600));
    EXPECT_EQ(f.posted.count("OnboardingStepDidChange"), 0);  // opening is not a step change
  }
}

TEST(OnboardingManager, ShowWithTheWindowOpenRaisesItAndMovesOnlyWhenTheStepDiffers) {
  OnboardingFixture f;
  f.manager->show(2, [] {});
  QWidget* window = f.manager->window();
  int kept = 0;
  // Showing the same step again only swaps the completion handler; no step change is posted and
  // the policy is left alone.
  f.manager->show(2, [&kept] { ++kept; });
  f.manager->completion()();
  EXPECT_EQ(kept, 1);  // the new handler replaced the old one
  EXPECT_TRUE(f.posted.isEmpty());
  EXPECT_EQ(f.manager->window(), window);
  EXPECT_EQ(f.activationPolicy.changes().size(), 1u);  // the policy was not touched again
  // A different step through show moves the window and posts one step change, like setStep.
  f.manager->show(4, nullptr);
  EXPECT_EQ(f.posted.count("OnboardingStepDidChange"), 1);
  EXPECT_EQ(f.manager->currentStep(), 4);
}

TEST(OnboardingManager, StepWritesResetTheStageKeepTheExampleAndAreClamped) {
  OnboardingFixture f;
  f.manager->show(1, nullptr);
  f.manager->setCurrentStage(3);
  f.manager->setCurrentExampleIndex(2);
  // Moving to a step zeroes the stage but keeps the example index.
  f.manager->setStep(2);
  EXPECT_EQ(f.manager->currentStage(), 0);
  EXPECT_EQ(f.manager->currentExampleIndex(), 2);
  // 7 is clamped to 5 and -1 to 1, and each write still posts a step change carrying the clamped
  // step.
  f.manager->setStep(7);
  f.manager->setStep(-1);
  EXPECT_EQ(f.posted, (QStringList{"OnboardingStepDidChange", "OnboardingStepDidChange", "OnboardingStepDidChange"}));
  EXPECT_EQ(f.postedInfo[0].value("step"), 2);
  EXPECT_EQ(f.postedInfo[1].value("step"), 5);
  EXPECT_EQ(f.postedInfo[2].value("step"), 1);
}

TEST(OnboardingManager, ClosingEndsTheRunOnceRestoresThePolicyAndResetsTheTooltipAfterTheObservers) {
  OnboardingFixture f;
  f.platform.preferences.setBool("hasSeenOnboarding", false);
  QStringList order;
  // Records how many tooltip resets had already happened when the close notification reached an
  // observer.
  auto token = f.platform.notifications.addObserver("OnboardingDidClose", [&](const platform::Notification&) {
    order << "observer sees " + QString::number(f.calls.count("resetTooltip onboardingClosed")) + " resets";
  });
  f.manager->show(1, nullptr);
  QPointer<QWidget> window = f.manager->window();
  QTest::mouseClick(f.manager->windowController()->window()->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(f.manager->isActive());
  EXPECT_EQ(f.manager->windowController(), nullptr);
  EXPECT_EQ(f.posted.count("OnboardingDidClose"), 1);
  // Zero resets: the tooltip reset is queued on a later turn, after every close observer has run.
  EXPECT_EQ(order, QStringList{"observer sees 0 resets"});
  EXPECT_EQ(f.calls, (QStringList{"event onboarding_window_close_pressed host=Zenquill", "dismissTooltip"}));
  f.platform.scheduler.runPending();
  EXPECT_EQ(f.calls.count("resetTooltip onboardingClosed"), 1);
  EXPECT_EQ(f.activationPolicy.changes(), (std::vector<Policy>{Policy::regular, Policy::accessory}));
  // Closing with the window button does not mark onboarding as seen, unlike finishing through a
  // step-five tile.
  EXPECT_EQ(f.platform.preferences.boolValue("hasSeenOnboarding"), false);
  EXPECT_FALSE(window.isNull());  // the window goes a turn later, not inside its own close
  OnboardingFixture::flushDeletes();
  EXPECT_TRUE(window.isNull());

  // With no run active, close and finish post nothing, touch no policy and queue no reset.
  f.manager->close();
  f.manager->finish();
  f.platform.scheduler.runPending();
  EXPECT_EQ(f.posted.count("OnboardingDidClose"), 1);
  EXPECT_EQ(f.activationPolicy.changes().size(), 2u);
  EXPECT_EQ(f.calls.count("resetTooltip onboardingClosed"), 1);

  // A new run takes a new snapshot of the policy.
  f.activationPolicy.setActivationPolicy(Policy::prohibited);
  f.manager->show(5, nullptr);
  f.manager->close();
  EXPECT_EQ(f.activationPolicy.activationPolicy(), Policy::prohibited);
  EXPECT_EQ(f.calls.count("event onboarding_window_close_pressed host=Zenquill"), 2);
  // Three in all: one from the first run, then two from this close, once from close() itself and
  // once from the window's own close.
  EXPECT_EQ(f.calls.count("dismissTooltip"), 3);  // close() dismisses, then the window's close does
}

TEST(OnboardingManager, RefocusLogsAndItsLateLogDoesNothingOnceTheWindowIsGone) {
  OnboardingFixture f;
  {
    // Scoped so the first capture holds only the no-window refocus message.
    testsupport::StdoutCapture capture;
    f.manager->refocus();
    EXPECT_TRUE(capture.text().contains("[ZQ-Mac] OnboardingManager: refocus failed - no window"));
  }
  f.manager->show(1, nullptr);
  testsupport::StdoutCapture capture;
  f.manager->refocus();
  EXPECT_TRUE(capture.text().contains("forcing refocus on onboarding window keyBefore="));
  // A refocus asks the workspace to activate our own process id at least once.
  EXPECT_GE(f.workspace.activationRequests().count(onboardingtest::kOwnPid), 1);
  // After the window is deleted, the delayed state log must find nothing and print nothing.
  f.manager->close();
  OnboardingFixture::flushDeletes();
  f.platform.scheduler.advance(OnboardingManager::kRefocusStateLogDelay);
  EXPECT_FALSE(capture.text().contains("refocus state"));
}

TEST(OnboardingManager, CustomShortcutShowsInStepFour) {
  OnboardingFixture f;
  // The expected text shows modifiers displayed in a fixed order (Ctrl before Alt) and the key in
  // capitals.
  f.hotkeys.setShortcut(ActionType::nextRewrite, KeyboardShortcut{40, 0x80000 | 0x40000, QStringLiteral("k")});
  EXPECT_EQ(f.manager->shortcutDisplayText(), "Ctrl+Alt+K");
  EXPECT_TRUE(f.manager->steps()[3].body.contains("Ctrl+Alt+K"));
}

// Back and Continue clicked as a person would, through every step: the pane holding the clicked
// button is still there when the click returns and gone a loop turn later.
TEST(OnboardingLeftView, BackAndContinueWalkEveryStepWithoutDeletingTheClickedPane) {
  OnboardingFixture f;
  f.manager->show(1, nullptr);
  // Takes a pointer to the pane's button getter, because each click rebuilds the pane and an
  // earlier pointer would be stale.
  const auto click = [&](StyledButton* (OnboardingLeftView::*button)() const) {
    QPointer<OnboardingLeftView> pane = leftPane(*f.manager);
    StyledButton* target = (pane->*button)();
    EXPECT_TRUE(target->isEnabled());
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_FALSE(pane.isNull());
    OnboardingFixture::flushDeletes();
    EXPECT_TRUE(pane.isNull());
  };
  click(&OnboardingLeftView::continueButton);  // 1 → 2
  click(&OnboardingLeftView::continueButton);  // 2 → 3 (trusted)
  // Stage 4 is what unlocks step three's Continue in the gate table.
  f.platform.notifications.post("OnboardingStageDidChange", {}, QVariantMap{{"stage", 4}});
  click(&OnboardingLeftView::continueButton);  // 3 → 4
  // Stage 3 on example 2 unlocks step four's Continue.
  f.platform.notifications.post("OnboardingStageDidChange", {}, QVariantMap{{"stage", 3}, {"exampleIndex", 2}});
  click(&OnboardingLeftView::continueButton);  // 4 → 5
  EXPECT_EQ(f.manager->currentStep(), 5);
  EXPECT_FALSE(leftPane(*f.manager)->continueButton()->isEnabled());
  EXPECT_EQ(leftPane(*f.manager)->counterLabel()->text(), "Step 5 of 5");
  for (int step = 4; step >= 1; --step) {
    click(&OnboardingLeftView::backButton);
    EXPECT_EQ(f.manager->currentStep(), step);
  }
  EXPECT_FALSE(leftPane(*f.manager)->backButton()->isEnabled());
  // Only Continue presses are tracked; the four Back presses add no events.
  QStringList events = f.calls.filter("event ");
  EXPECT_EQ(events, (QStringList{"event onboarding_window_step_1_continue_pressed host=Zenquill",
                                 "event onboarding_window_step_2_continue_pressed host=Zenquill",
                                 "event onboarding_window_step_3_continue_pressed host=Zenquill",
                                 "event onboarding_window_step_4_continue_pressed host=Zenquill"}));
  // Eight changes: four forward and four back.
  EXPECT_EQ(f.posted.count("OnboardingStepDidChange"), 8);
  // The tooltip requests run after the click, on a later turn.
  EXPECT_EQ(f.calls.count("cancelTooltip"), 0);
  f.platform.scheduler.runPending();
  // One cancellation for every step change, but a reset only for the four Continue presses.
  EXPECT_EQ(f.calls.count("cancelTooltip"), 8);
  EXPECT_EQ(f.calls.count("resetTooltip onboardingContinueButton"), 4);
}

TEST(OnboardingLeftView, StageNotificationsKeepFieldsTheyDoNotCarry) {
  OnboardingFixture f;
  f.manager->show(4, nullptr);
  OnboardingLeftView* pane = leftPane(*f.manager);
  f.platform.notifications.post("OnboardingStageDidChange", {}, QVariantMap{{"stage", 3}, {"exampleIndex", 2}});
  // A post carrying only a stage keeps the example index from the previous post.
  f.platform.notifications.post("OnboardingStageDidChange", {}, QVariantMap{{"stage", 1}});
  // A stage given as text is not taken: the stage stays 1.
  f.platform.notifications.post("OnboardingStageDidChange", {}, QVariantMap{{"stage", "2"}});
  EXPECT_EQ(pane->currentWalkthroughStage(), 1);
  EXPECT_EQ(pane->currentExampleIndex(), 2);
  f.platform.notifications.post("PressedKeysDidChange", {}, QVariantMap{{"keys", QStringList{"Super", "X"}}});
  EXPECT_EQ(pane->pressedKeys(), (QSet<QString>{"Super", "X"}));
  ASSERT_EQ(pane->walkthroughRows().size(), 3);
  EXPECT_TRUE(pane->walkthroughRows()[1]->isActive());
  EXPECT_EQ(pane->walkthroughRows()[1]->capLabels(), (QStringList{"Super", "Shift", "X"}));
  // Super and X are held and lit; Shift is in the chord but not pressed.
  EXPECT_EQ(pane->walkthroughRows()[1]->litCaps(), (QList<bool>{true, false, true}));
}

TEST(OnboardingLeftView, PermissionPollFollowsTrustBothWaysOnlyAtStepTwo) {
  OnboardingFixture f;
  f.trusted = false;
  f.manager->show(2, nullptr);
  OnboardingLeftView* pane = leftPane(*f.manager);
  EXPECT_FALSE(pane->continueButton()->isEnabled());
  EXPECT_EQ(pane->statusLabel()->text(), "Enable Accessibility to continue.");
  EXPECT_EQ(pane->continueButton()->accessibleDescription(), "Enable Accessibility to continue.");
  // Return follows the gate's openSettings choice: it asks for trust with the prompt and, still
  // untrusted, opens no settings.
  pane->performDefaultAction();  // Return opens the settings path: untrusted asks with the prompt
  EXPECT_EQ(f.calls.filter("trustPrompt").size(), 1);
  EXPECT_EQ(f.calls.count("openSettings"), 0);

  f.trusted = true;
  // One poll interval later the pane reads the new trust and unlocks Continue.
  f.platform.scheduler.advance(OnboardingLeftView::kPermissionPollInterval);
  EXPECT_TRUE(pane->hasAccessibilityPermission());
  EXPECT_TRUE(pane->continueButton()->isEnabled());
  EXPECT_EQ(pane->statusLabel()->text(), "Accessibility is set up correctly.");
  pane->openSettingsPressed();
  EXPECT_EQ(f.calls.count("openSettings"), 1);

  f.trusted = false;
  // The poll works both ways: losing trust locks Continue again.
  f.platform.scheduler.advance(OnboardingLeftView::kPermissionPollInterval);
  EXPECT_FALSE(pane->continueButton()->isEnabled());

  // At another step the trust is read once, when the pane is made, and never polled.
  f.trusted = true;
  f.manager->setStep(3);
  const int reads = f.trustReads;
  // Away from step 2 no poll runs, even after five seconds of virtual time.
  f.platform.scheduler.advance(platform::Millis(5000));
  EXPECT_EQ(f.trustReads, reads);
}

TEST(OnboardingRightView, ConfettiBurstsAtEveryArrivalAtStepFive) {
  OnboardingFixture f;
  f.manager->show(4, nullptr);
  for (int arrival = 0; arrival < 2; ++arrival) {
    f.manager->setStep(5);
    auto* right = qobject_cast<OnboardingRightView*>(f.manager->windowController()->window()->rightPane());
    ASSERT_TRUE(right->confetti());
    // The confetti view exists at once but is switched on only by the queued work.
    EXPECT_FALSE(right->isConfettiActive());  // drawn off first
    f.platform.scheduler.runPending();
    EXPECT_TRUE(right->isConfettiActive());
    // Leaving and coming back rearms it, so the burst repeats on each arrival.
    f.manager->setStep(4);
  }
  // Leaving before the switch-on ran: the late work finds its pane gone and does nothing.
  f.manager->setStep(5);
  f.manager->close();
  OnboardingFixture::flushDeletes();
  f.platform.scheduler.runPending();
}

TEST(OnboardingWindow, TitleBarAndCentring) {
  const OnboardingWindow::TitleBarFrames frames = OnboardingWindow::layoutTitleBar(QSize(900, 600), 12, 15);
  // The three buttons are 12 px squares, 20 px apart, starting at (16, 16).
  EXPECT_EQ(frames.close, QRect(16, 16, 12, 12));
  EXPECT_EQ(frames.minimise, QRect(36, 16, 12, 12));
  EXPECT_EQ(frames.zoom, QRect(56, 16, 12, 12));
  // y 14 centres the 15 px label on the buttons' centre line: 16 + 12 / 2 − 15 / 2 ≈ 14.
  EXPECT_EQ(frames.label, QRect(16, 14, 268, 15));  // centred on the buttons' line over the left pane
  // A 50 px window still gets a 60 px label, so the width has a floor.
  EXPECT_EQ(OnboardingWindow::layoutTitleBar(QSize(50, 600), 12, 15).label.width(), 60);

  // (1920 − 900) / 2 = 510 and 30 + (1050 − 600) / 2 = 255.
  EXPECT_EQ(OnboardingWindow::centeredFrame(QRect(0, 30, 1920, 1050), QSize(900, 600)), QRect(510, 255, 900, 600));
  // A frame larger than the screen area is cut down to that area.
  EXPECT_EQ(OnboardingWindow::centeredFrame(QRect(100, 0, 800, 500), QSize(900, 600)), QRect(100, 0, 800, 500));
}

}  // namespace
}  // namespace zq
