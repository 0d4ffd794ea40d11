/*
 * Tests the right-hand step panels and the key handling behind them: step three's question stages
 * and review popover, how held keys are tracked and published, key-cap colours, which keys are
 * swallowed in which window, step four's practice stages and example navigation, step five's tile
 * loading and web tile, and the desktop picture. panelAt opens the manager at a step, or moves an
 * open one there, and returns the right pane's content as the asked panel type. PublishedKeys
 * records each PressedKeysDidChange as one '+'-joined line, so a test can compare what was
 * published after each action.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "app/actionmenu/FeedbackCategory.h"
#include "app/onboarding/DesktopVisualView.h"
#include "app/onboarding/HeldKeyTracker.h"
#include "app/onboarding/KeyboardKeyCap.h"
#include "app/onboarding/OnboardingLeftView.h"
#include "app/onboarding/OnboardingReviewPopover.h"
#include "app/onboarding/OnboardingRightView.h"
#include "app/onboarding/OnboardingStepRow.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/onboarding/PracticeExample.h"
#include "app/onboarding/RightStepFivePanel.h"
#include "app/onboarding/RightStepFourPanel.h"
#include "app/onboarding/RightStepThreePanel.h"
#include "app/ui/StyledButton.h"
#include "tests/app/onboarding/OnboardingFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshots.h"

namespace zq {
namespace {

using onboardingtest::OnboardingFixture;
using Kind = platform::KeyEvent::Kind;
// Modifier flag bits and key codes as fed to the fake input monitor; tests combine the flags with
// |.
constexpr uint64_t kSuper = 0x100000;
constexpr uint64_t kShift = 0x20000;
constexpr uint64_t kAlt = 0x80000;
constexpr uint64_t kCtrl = 0x40000;
constexpr uint16_t kX = 7;
constexpr uint16_t kV = 9;
constexpr uint16_t kA = 0;

// Uses show when no run is active, since setStep needs an open window; the result is null when the
// content is another panel type.
template <class Panel>
Panel* panelAt(OnboardingFixture& f, int step) {
  if (!f.manager->isActive()) {
    f.manager->show(step, nullptr);
  } else {
    f.manager->setStep(step);
  }
  auto* right = qobject_cast<OnboardingRightView*>(f.manager->windowController()->window()->rightPane());
  return qobject_cast<Panel*>(right->content());
}

QWindow* onboardingWindow(OnboardingFixture& f) { return f.manager->windowController()->window()->windowHandle(); }

// The keys published, in order, as one line each.
struct PublishedKeys {
  explicit PublishedKeys(platform::NotificationCenter& center)
      : token(center.addObserver("PressedKeysDidChange", [this](const platform::Notification& note) {
          // Tests expect the keys in alphabetical order, e.g. "Alt+P+Super".
          lines << note.userInfo.value("keys").toStringList().join('+');
        })) {}
  QStringList lines;
  platform::NotificationCenter::Token token;
};

TEST(RightStepThreePanel, StagesMoveOnlyThroughTheButtons) {
  OnboardingFixture f;
  QStringList help;
  // Observers for the two help actions the No button can take.
  auto mousehole = f.platform.notifications.addObserver("ShowMouseholeEffect",
                                                        [&](const platform::Notification&) { help << "mousehole"; });
  auto feedback = f.platform.notifications.addObserver("OpenSendFeedback", [&](const platform::Notification& note) {
    help << (std::any_cast<FeedbackCategory>(note.object) == FeedbackCategory::support ? "support" : "other");
  });
  auto* panel = panelAt<RightStepThreePanel>(f, 3);
  ASSERT_TRUE(panel);
  // The panel publishes its starting stage when it appears, with no example index.
  EXPECT_EQ(f.posted.filter("OnboardingStageDidChange").size(), 1);  // published on appear
  EXPECT_EQ(f.postedInfo.back().value("stage"), 0);
  EXPECT_FALSE(f.postedInfo.back().contains("exampleIndex"));

  struct Row {
    int stage;
    bool backVisible;
    bool backEnabled;
    QString no;
    bool noEnabled;
    bool yesEnabled;
    QString help;
  };
  // At stage 0, No shows where the icon is; at stages 1 to 3 it asks for support; at stage 4 both
  // answers are off and Back is hidden.
  const Row rows[] = {
      {0, true, false, "No, Show Me", true, true, "mousehole"},
      {1, true, true, "No, Message Support", true, true, "support"},
      {2, true, true, "No, Message Support", true, true, "support"},
      {3, true, true, "No, Message Support", true, true, "support"},
      {4, false, false, "No, Message Support", false, false, ""},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(panel->activeStageIndex(), r.stage);
    EXPECT_EQ(panel->backButton()->isVisibleTo(panel), r.backVisible) << r.stage;
    EXPECT_EQ(panel->backButton()->isEnabled(), r.backEnabled) << r.stage;
    EXPECT_EQ(panel->noButton()->text(), r.no) << r.stage;
    EXPECT_EQ(panel->noButton()->isEnabled(), r.noEnabled) << r.stage;
    EXPECT_EQ(panel->yesButton()->isEnabled(), r.yesEnabled) << r.stage;
    help.clear();
    if (r.noEnabled) QTest::mouseClick(panel->noButton(), Qt::LeftButton);
    EXPECT_EQ(help.join(","), r.help) << r.stage;
    EXPECT_EQ(panel->activeStageIndex(), r.stage);  // "No" never moves
    const int published = f.posted.count("OnboardingStageDidChange");
    // Yes moves exactly one stage, publishes it, and the manager's stage follows.
    if (r.yesEnabled) QTest::mouseClick(panel->yesButton(), Qt::LeftButton);  // no keys needed at stage 2
    if (r.yesEnabled) {
      EXPECT_EQ(f.posted.count("OnboardingStageDidChange"), published + 1);
      EXPECT_EQ(f.postedInfo.back().value("stage"), r.stage + 1);
      EXPECT_EQ(f.manager->currentStage(), r.stage + 1);
    }
    // Flushed so that widgets released by the last click are gone before the next row.
    OnboardingFixture::flushDeletes();
  }
  EXPECT_TRUE(std::holds_alternative<SubtleButtonStyle>(panel->yesButton()->buttonStyle()));
  // Indices without a question of their own reuse another's text: 7 gives stage 1's and 4 gives
  // stage 3's.
  EXPECT_EQ(RightStepThreePanel::questionText(7), RightStepThreePanel::questionText(1));
  EXPECT_EQ(RightStepThreePanel::questionText(4), RightStepThreePanel::questionText(3));
}

TEST(RightStepThreePanel, ApplyShowsTheCorrectedSampleAndBackBringsThePopoverAgain) {
  OnboardingFixture f;
  auto* panel = panelAt<RightStepThreePanel>(f, 3);
  // Three answers reach stage 3, where the review popover shows.
  for (int i = 0; i < 3; ++i) panel->answerYes();
  ASSERT_TRUE(panel->reviewPopover());
  QPointer<OnboardingReviewPopover> popover = panel->reviewPopover();
  QTest::mouseClick(popover->applyButton(), Qt::LeftButton);
  EXPECT_TRUE(panel->hasAppliedChanges());
  // The popover is released with deleteLater, so it outlives the click on its own Apply button.
  EXPECT_FALSE(popover.isNull());  // Apply's own click finishes first
  OnboardingFixture::flushDeletes();
  EXPECT_TRUE(popover.isNull());
  EXPECT_EQ(panel->reviewPopover(), nullptr);
  // Going back to stage 2 forgets the applied changes, and the next Yes shows the popover again.
  panel->goBack();
  EXPECT_EQ(panel->activeStageIndex(), 2);
  EXPECT_FALSE(panel->hasAppliedChanges());
  panel->answerYes();
  EXPECT_TRUE(panel->reviewPopover());

  // Only the first line that is not blank is highlighted, in either sample.
  for (bool corrected : {false, true}) {
    QTextDocument document;
    QTextCursor(&document).insertFragment(RightStepThreePanel::highlightedSampleText(corrected, Qt::yellow));
    const QString first = (corrected ? RightStepThreePanel::kCorrectedSample : RightStepThreePanel::kUncorrectedSample)
                              .section('\n', 0, 0);
    QTextCursor cursor(&document);
    // Position 1 lies inside the first line.
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().background().color(), QColor(Qt::yellow));
    // first.size() + 3 lies past the first line and its newline, where no highlight is expected.
    cursor.setPosition(first.size() + 3);
    EXPECT_NE(cursor.charFormat().background().color(), QColor(Qt::yellow));
  }
}

TEST(HeldKeys, KeyEventsHotKeysAndSnapshotsGiveThePublishedKeys) {
  OnboardingFixture f;
  auto* panel = panelAt<RightStepThreePanel>(f, 3);
  panel->answerYes();
  // The second Yes reaches the shortcut stage, where held keys are tracked.
  panel->answerYes();  // the shortcut stage
  PublishedKeys published(f.platform.notifications);
  QWindow* window = onboardingWindow(f);
  struct Step {
    const char* what;
    std::function<void()> act;
    // The " | "-joined lines published during the step's action.
    QString keys;  // empty: nothing posted
  };
  const Step steps[] = {
      {"Super and Shift go down", [&] { f.inputMonitor.keyEventLocal(Kind::flagsChanged, 0, kSuper | kShift, window); },
       "Shift+Super"},
      {"X down", [&] { f.inputMonitor.keyEventLocal(Kind::down, kX, kSuper | kShift, window); }, "Shift+Super+X"},
      {"X repeats", [&] { f.inputMonitor.keyEventLocal(Kind::down, kX, kSuper | kShift, window); }, ""},
      {"X up", [&] { f.inputMonitor.keyEventLocal(Kind::up, kX, kSuper | kShift, window); }, "Shift+Super"},
      {"Alt too (its cap stays dim)",
       [&] { f.inputMonitor.keyEventLocal(Kind::flagsChanged, 0, kSuper | kShift | kAlt, window); }, "Alt+Shift+Super"},
      {"all up, in another application", [&] { f.inputMonitor.keyEventGlobal(Kind::flagsChanged, 0, 0); }, ""},
      {"…which lands a turn later", [&] { f.platform.scheduler.runPending(); }, ""},
      {"hot key with Super+Shift held",
       [&] {
         // A captured hot key publishes the held modifiers from the keyboard plus the shortcut
         // key.
         f.keyboard.setHeldModifiers(kSuper | kShift);
         f.platform.notifications.post("OnboardingShortcutHotkeyCaptured");
       },
       "Shift+Super+X"},
      {"released with Shift still held",
       [&] {
         // On release the set is rebuilt from the modifiers still held, here Shift alone.
         f.keyboard.setHeldModifiers(kShift);
         f.platform.notifications.post("OnboardingShortcutHotkeyReleased");
       },
       "Shift"},
      {"a missed release repaired when the review window comes",
       [&] {
         // When the review window is about to show, the set is checked against the keyboard again,
         // so a missed release is cleared.
         f.keyboard.setHeldModifiers(0);
         f.platform.notifications.post("PracticeOverlayWillShow");
       },
       ""},
  };
  for (const Step& step : steps) {
    published.lines.clear();
    step.act();
    EXPECT_EQ(published.lines.join(" | "), step.keys) << step.what;
  }
  // The global "all up" posted an empty set on its turn; the repair found the same.
  EXPECT_TRUE(panel->keys().pressedKeys().isEmpty());
}

TEST(HeldKeys, CapsLightByTheirLabelsAndOnlyShiftXSuperLookLiveAtTheShortcutStage) {
  OnboardingFixture f;
  auto* panel = panelAt<RightStepThreePanel>(f, 3);
  panel->answerYes();
  panel->answerYes();
  const QList<KeyboardKeyCap*>& caps = panel->keyCaps();
  // Nine caps; the tests rely on 0 being Shift, 1 Z, 4 Ctrl, 6 Super and 7 Alt.
  ASSERT_EQ(caps.size(), 9);
  const QColor accent = caps[0]->palette().color(QPalette::Highlight);
  // Caps in the chord get about 0.1 alpha, others about 0.02, until pressed.
  EXPECT_NEAR(caps[0]->fillColour().alphaF(), 0.1, 0.01);   // Shift, live
  EXPECT_NEAR(caps[1]->fillColour().alphaF(), 0.02, 0.01);  // Z
  EXPECT_NEAR(caps[6]->fillColour().alphaF(), 0.1, 0.01);   // Super
  f.inputMonitor.keyEventLocal(Kind::flagsChanged, 0, kSuper | kAlt, onboardingWindow(f));
  // A pressed cap fills with the palette's highlight colour; Alt, outside the chord, stays dim
  // even when held.
  EXPECT_EQ(caps[6]->fillColour().rgb(), accent.rgb());     // Super lit
  EXPECT_NEAR(caps[7]->fillColour().alphaF(), 0.02, 0.01);  // Alt stays dim
  EXPECT_EQ(KeyboardKeyCap::radii(KeyboardKeyCap::CornerStyle::fnKey), (KeyboardKeyCap::Radii{10, 10, 20, 10}));
  EXPECT_EQ(caps[4]->cornerStyle(), KeyboardKeyCap::CornerStyle::fnKey);  // Ctrl takes the corner
  // Radii larger than half the cap are held to it.
  const QRectF small(0, 0, 10, 30);
  // Radii of 20 on a 10 px wide cap are cut down to fit, so the shape's bounds stay the rectangle.
  EXPECT_EQ(KeyboardKeyCap::asymmetricRoundedRect(small, {20, 20, 20, 20}).boundingRect(), small);
}

// The filters act on keys typed into the onboarding window only: another window of ours still
// gets its "x" and its Ctrl+V.
TEST(HeldKeys, SwallowingIsLimitedToTheOnboardingWindow) {
  OnboardingFixture f;
  // A second top-level window of ours, used as the target for events that must pass.
  QWidget other;
  other.setObjectName("otherWindowOfOurs");
  other.resize(100, 100);
  other.show();
  QWindow* second = other.windowHandle();
  auto* three = panelAt<RightStepThreePanel>(f, 3);
  struct Row {
    const char* what;
    Kind kind;
    uint16_t key;
    uint64_t flags;
    bool inOnboarding;
    bool swallowed;
  };
  three->answerYes();
  // Before the shortcut stage, typing x passes.
  const Row atStageOne[] = {{"x at the highlight stage", Kind::down, kX, 0, true, false}};
  for (const Row& r : atStageOne) {
    EXPECT_EQ(f.inputMonitor.keyEventLocal(r.kind, r.key, r.flags, r.inOnboarding ? onboardingWindow(f) : second),
              r.swallowed)
        << r.what;
  }
  three->answerYes();
  // At the shortcut stage, x down and up are swallowed, but only in the onboarding window; other
  // keys pass.
  const Row atShortcutStage[] = {
      {"x down in onboarding", Kind::down, kX, 0, true, true},
      {"x up in onboarding", Kind::up, kX, 0, true, true},
      {"x in another window of ours", Kind::down, kX, 0, false, false},
      {"z in onboarding", Kind::down, 6, 0, true, false},
  };
  for (const Row& r : atShortcutStage) {
    EXPECT_EQ(f.inputMonitor.keyEventLocal(r.kind, r.key, r.flags, r.inOnboarding ? onboardingWindow(f) : second),
              r.swallowed)
        << r.what;
  }

  auto* four = panelAt<RightStepFourPanel>(f, 4);
  ASSERT_TRUE(four);
  // Step three's local monitor was removed with its panel; the one left is step four's.
  EXPECT_EQ(f.inputMonitor.localKeyEventMonitorCount(), 1u);  // step three's went with its panel
  // During practice, pasting with Ctrl+V and chords such as Ctrl+Shift+A are swallowed in the
  // onboarding window, while Ctrl+A, plain typing, the polish shortcut and key releases pass.
  const Row practice[] = {
      {"Ctrl+V in onboarding", Kind::down, kV, kCtrl, true, true},
      {"Ctrl+V in another window of ours", Kind::down, kV, kCtrl, false, false},
      {"Ctrl+A selects all", Kind::down, kA, kCtrl, true, false},
      {"Ctrl+Shift+A is not select all", Kind::down, kA, kCtrl | kShift, true, true},
      {"plain v types", Kind::down, kV, 0, true, false},
      {"the polish shortcut", Kind::down, kX, kSuper | kShift, true, false},
      {"Ctrl+V released", Kind::up, kV, kCtrl, true, false},
  };
  for (const Row& r : practice) {
    EXPECT_EQ(f.inputMonitor.keyEventLocal(r.kind, r.key, r.flags, r.inOnboarding ? onboardingWindow(f) : second),
              r.swallowed)
        << r.what;
  }
  // Once the review shows, our own apply pastes into the practice editor with Ctrl+V.
  f.platform.notifications.post("PracticeReviewDidAppear");
  EXPECT_FALSE(f.inputMonitor.keyEventLocal(Kind::down, kV, kCtrl, onboardingWindow(f)));
  f.platform.notifications.post("PracticeApplyPerformed");
  EXPECT_FALSE(f.inputMonitor.keyEventLocal(Kind::down, kV, kCtrl, onboardingWindow(f)));  // done: all pass
}

// Rebinding the polish shortcut while step four is open: the walkthrough row shows the new chord
// at once, and the key tracker follows the new chord's key, not the old one.
TEST(RightStepFourPanel, ARebindWhileOpenIsShownAndTracked) {
  OnboardingFixture f;
  auto* panel = panelAt<RightStepFourPanel>(f, 4);
  auto* left = qobject_cast<OnboardingLeftView*>(f.manager->windowController()->window()->leftPane());
  ASSERT_TRUE(left && left->walkthroughRows().size() == 3);
  // Before the rebind the row ends with the default key.
  EXPECT_EQ(left->walkthroughRows()[1]->capLabels().last(), "X");

  constexpr uint16_t kP = 35;
  ASSERT_EQ(f.hotkeys.setShortcut(ActionType::nextRewrite, KeyboardShortcut{kP, kSuper | kAlt, QStringLiteral("p")}),
            HotkeyUpdateResult::accepted());
  OnboardingStepRow* row = left->walkthroughRows()[1];
  EXPECT_EQ(row->capLabels(), (QStringList{"Super", "Alt", "P"}));
  EXPECT_EQ(row->findChild<QLabel*>()->text(), "Type the shortcut Super+Alt+P");
  EXPECT_TRUE(row->isVisible());
  testsupport::Screenshots::save(*f.manager->windowController()->window(),
                                 QStringLiteral("onboarding-step-4-after-rebind"));

  PublishedKeys published(f.platform.notifications);
  QWindow* window = onboardingWindow(f);
  // X is no longer the chord key, so pressing it publishes nothing: only the modifiers and then P
  // appear.
  f.inputMonitor.keyEventLocal(Kind::flagsChanged, 0, kSuper | kAlt, window);
  f.inputMonitor.keyEventLocal(Kind::down, kP, kSuper | kAlt, window);
  f.inputMonitor.keyEventLocal(Kind::down, kX, kSuper | kAlt, window);
  EXPECT_EQ(published.lines, (QStringList{"Alt+Super", "Alt+P+Super"}));
  EXPECT_TRUE(panel->keys().pressedKeys().contains("P"));
  // The row on the left gets them.
  EXPECT_EQ(row->pressedKeys(), (QSet<QString>{"Super", "Alt", "P"}));
}

TEST(RightStepFourPanel, StageTransitions) {
  struct Row {
    const char* what;
    int from;
    std::function<void(OnboardingFixture&, RightStepFourPanel&)> event;
    int to;
    bool published;
  };
  // Helpers that build row events: post a notification, or report a selection change.
  const auto note = [](const char* name) {
    return [name](OnboardingFixture& f, RightStepFourPanel&) { f.platform.notifications.post(name); };
  };
  const auto select = [](bool has) {
    return [has](OnboardingFixture&, RightStepFourPanel& p) { p.handleSelectionChange(has); };
  };
  // With the shortcut held, losing the selection does not drop the stage back to 0.
  const auto holdingShortcut = [](OnboardingFixture& f, RightStepFourPanel& p) {
    f.inputMonitor.keyEventLocal(Kind::down, kX, kSuper | kShift, nullptr);
    p.handleSelectionChange(false);
  };
  // Selection moves 0 and 1; the review appearing moves 0 or 1 to 2; closing it unapplied returns
  // to 1; apply moves to 3 from anywhere; stage 3 is final.
  const Row rows[] = {
      {"selection", 0, select(true), 1, true},
      {"selection cleared", 1, select(false), 0, true},
      {"selection cleared while the shortcut is held", 1, holdingShortcut, 1, false},
      {"review appears at 0", 0, note("PracticeReviewDidAppear"), 2, true},
      {"review appears at 1", 1, note("PracticeReviewDidAppear"), 2, true},
      {"review appears at 2", 2, note("PracticeReviewDidAppear"), 2, false},
      {"review appears at 3", 3, note("PracticeReviewDidAppear"), 3, false},
      {"review closed unapplied", 2, note("PracticeReviewDidDisappear"), 1, true},
      {"review closed after apply", 3, note("PracticeReviewDidDisappear"), 3, false},
      {"fast polish at 0", 0, note("PracticeApplyPerformed"), 3, true},
      {"apply at 2", 2, note("PracticeApplyPerformed"), 3, true},
      {"apply at 3", 3, note("PracticeApplyPerformed"), 3, false},
      {"selection at 2", 2, select(false), 2, false},
      {"selection at 3", 3, select(true), 3, false},
  };
  for (const Row& r : rows) {
    OnboardingFixture f;
    auto* panel = panelAt<RightStepFourPanel>(f, 4);
    // Reach `from` the ordinary way.
    if (r.from >= 1) panel->handleSelectionChange(true);
    if (r.from >= 2) f.platform.notifications.post("PracticeReviewDidAppear");
    if (r.from >= 3) f.platform.notifications.post("PracticeApplyPerformed");
    ASSERT_EQ(panel->activeStageIndex(), r.from) << r.what;
    const int before = f.posted.count("OnboardingStageDidChange");
    r.event(f, *panel);
    EXPECT_EQ(panel->activeStageIndex(), r.to) << r.what;
    // A stage change is published only when the stage actually moves, and always with example
    // index 0 here.
    EXPECT_EQ(f.posted.count("OnboardingStageDidChange") > before, r.published) << r.what;
    if (r.published) {
      EXPECT_EQ(f.postedInfo.back().value("stage"), r.to) << r.what;
      EXPECT_EQ(f.postedInfo.back().value("exampleIndex"), 0) << r.what;
    }
  }
}

TEST(RightStepFourPanel, ExamplesMoveWithinBoundsAndTheLateFocusChecksThePanel) {
  OnboardingFixture f;
  PublishedKeys published(f.platform.notifications);
  auto* panel = panelAt<RightStepFourPanel>(f, 4);
  // After the focus delay the panel has taken focus once.
  f.platform.scheduler.advance(RightStepFourPanel::kFocusDelay);
  EXPECT_EQ(panel->focusToken(), 1);
  panel->goBack();  // nothing before the first
  EXPECT_EQ(panel->currentExampleIndex(), 0);
  // Each example is applied before moving on, since goNext leads on from an applied example.
  for (int example = 0; example < 3; ++example) {
    f.platform.notifications.post("PracticeApplyPerformed");
    if (example < 2) panel->goNext();
  }
  // Navigation stops at both ends: index 0 and index 2 of three examples.
  panel->goNext();  // nothing after the last
  EXPECT_EQ(panel->currentExampleIndex(), 2);
  EXPECT_EQ(f.manager->currentExampleIndex(), 2);
  EXPECT_EQ(f.manager->currentStage(), 3);
  // Going back loads the previous example's text and restarts its stages at 0.
  panel->goBack();
  EXPECT_EQ(panel->searchText(), practiceExamples()[1].message);
  EXPECT_EQ(panel->activeStageIndex(), 0);
  // Leaving the step while keys are held publishes an empty set; the pending focus finds no panel.
  f.inputMonitor.keyEventLocal(Kind::flagsChanged, 0, kSuper, nullptr);
  published.lines.clear();
  // Leaving the step with Super held publishes an empty set.
  f.manager->setStep(5);
  EXPECT_EQ(published.lines.value(0), "");
  OnboardingFixture::flushDeletes();
  f.platform.scheduler.advance(RightStepFourPanel::kFocusDelay);
  // The pending focus finds no panel and does nothing; no local key monitor remains.
  EXPECT_EQ(f.inputMonitor.localKeyEventMonitorCount(), 0u);
}

TEST(RightStepFivePanel, TwoAppearancesWithinTheDelayLoadOnce) {
  OnboardingFixture f;
  auto* panel = panelAt<RightStepFivePanel>(f, 5);
  // Each call restarts the wait: 100 ms after the second call nothing has loaded, 150 ms after it
  // one load has run, and no later load follows.
  panel->scheduleTileLoad();
  f.platform.scheduler.advance(platform::Millis(100));
  panel->scheduleTileLoad();
  f.platform.scheduler.advance(platform::Millis(100));
  EXPECT_EQ(panel->loadCount(), 0);
  f.platform.scheduler.advance(platform::Millis(50));
  EXPECT_EQ(panel->loadCount(), 1);
  f.platform.scheduler.advance(platform::Millis(1000));
  EXPECT_EQ(panel->loadCount(), 1);
}

TEST(RightStepFivePanel, AWebTileClosesTheWindowItSitsInSafely) {
  OnboardingFixture f;
  auto* panel = panelAt<RightStepFivePanel>(f, 5);
  QList<LaunchTile> tiles;
  for (int i = 0; i < 40; ++i) {
    LaunchTile tile;
    tile.id = QUuid::createUuid();
    tile.name = i == 0 ? QStringLiteral("Web editor") : QStringLiteral("Application %1").arg(i);
    tile.target = LaunchTarget::web(QUrl("https://docs.example/"));
    tiles << tile;
  }
  panel->applyTiles(tiles);
  // Forty tiles are given, but only 32 buttons are made.
  EXPECT_EQ(panel->tileButtons().size(), 32);
  QPointer<RightStepFivePanel> alive = panel;
  // A web tile finishes onboarding: the run ends, it is marked as seen, and the event names the
  // tile.
  QTest::mouseClick(panel->tileButtons().first(), Qt::LeftButton);
  EXPECT_FALSE(f.manager->isActive());
  EXPECT_EQ(f.platform.preferences.boolValue("hasSeenOnboarding"), true);
  // The panel is released with deleteLater, so the click returns inside a live panel.
  EXPECT_FALSE(alive.isNull());  // the click finishes inside a live panel
  OnboardingFixture::flushDeletes();
  EXPECT_TRUE(alive.isNull());
  EXPECT_TRUE(f.calls.contains("event onboarding_window_try_in_app_pressed app=Web editor host=Zenquill"));
  EXPECT_EQ(f.posted.count("OnboardingDidClose"), 1);
}

// A tray in a bottom panel: the first question asks about that panel and the picture draws the
// panel along the bottom, the arrow pointing down at our icon; a top tray keeps the top form.
TEST(RightStepThreePanel, TheFirstQuestionNamesThePanelWhereTheTrayIs) {
  for (const bool bottom : {false, true}) {
    // Built without a manager, so the tray position can be set in the services first.
    OnboardingFixture f(false);
    OnboardingServices services = f.services();
    services.isTrayAtBottom = [bottom] { return bottom; };
    f.manager = std::make_unique<OnboardingManager>(std::move(services));
    auto* panel = panelAt<RightStepThreePanel>(f, 3);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->questionLabel()->text(), bottom ? "Can you see the Zenquill icon in your bottom panel below?"
                                                     : "Can you see the Zenquill icon in your top panel above?");
    auto* picture = qobject_cast<DesktopVisualView*>(panel->stageContent());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->panelEdge(), bottom ? DesktopVisualView::PanelEdge::bottom : DesktopVisualView::PanelEdge::top);
    testsupport::Screenshots::save(*f.manager->windowController()->window(),
                                   QStringLiteral("onboarding-step-3-stage-0-%1-panel").arg(bottom ? "bottom" : "top"));
  }
  // Our icon's slot lies in the panel, with the arrow just inside the screen from it.
  const QPointF top = DesktopVisualView::iconSlotCentre(DesktopVisualView::PanelEdge::top);
  const QPointF bottom = DesktopVisualView::iconSlotCentre(DesktopVisualView::PanelEdge::bottom);
  EXPECT_EQ(top.x(), bottom.x());
  EXPECT_LT(top.y(), DesktopVisualView::kArrowCentre.y());
  EXPECT_GT(bottom.y(), DesktopVisualView::kBottomArrowCentre.y());
  EXPECT_LT(bottom.y(), DesktopVisualView::kSize.height());
}

TEST(DesktopVisualView, ClockAndArrow) {
  // The date is shown with a weekday, day and month and a 12-hour time.
  EXPECT_EQ(DesktopVisualView::formattedDate(QDateTime(QDate(2026, 12, 13), QTime(15, 4))), "Sun 13 Dec 03:04 PM");
  EXPECT_EQ(DesktopVisualView::iconSlotCentre().x(), DesktopVisualView::kArrowCentre.x());
  OnboardingFixture f;
  // The view is built one second before the minute changes; after one clock interval the label
  // shows the new minute.
  f.platform.scheduler.setWallNow(QDateTime(QDate(2026, 12, 13), QTime(15, 4, 59)));
  DesktopVisualView view(f.platform.scheduler);
  EXPECT_EQ(view.size(), DesktopVisualView::kSize);
  f.platform.scheduler.setWallNow(QDateTime(QDate(2026, 12, 13), QTime(15, 5, 0)));
  f.platform.scheduler.advance(DesktopVisualView::kClockInterval);
  EXPECT_EQ(view.clockText(), "Sun 13 Dec 03:05 PM");
}

}  // namespace
}  // namespace zq
