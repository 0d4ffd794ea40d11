/*
 * Checks how the two global hot keys behave once the delegate is started on ShellFixture:
 * registration at start-up and again one turn later, whether a press is handled given the pause
 * preference and the onboarding step and stage, the usage event and onboarding notifications a
 * press produces, the trust check before polishing, and the action-state closure the delegate
 * hands out. Presses and releases go through the fixture's fake hot-key backend, and runPending
 * drains work queued for the next turn.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "tests/app/shell/ShellFixture.h"
#include "tests/support/QtPrinters.h"

namespace zq::shelltest {
namespace {

using platform::HotKeyBackend;

// kX picks the polish hot key and kC the fast-polish hot key in the presses below, always combined
// with kCmdShiftMask.
constexpr uint32_t kX = 7;
constexpr uint32_t kC = 8;
constexpr uint32_t kCmdShiftMask = 768;

TEST(HotkeyGates, StartupRegistersBothHotKeysThenAgainOnTheNextTurn) {
  ShellFixture f;
  AppDelegate delegate(f.services());
  StdoutCapture out;
  delegate.performStartup();
  // The second registration round happens on the next turn, so runPending is needed before the
  // lines are collected.
  f.platform.scheduler.runPending();
  const QStringList pair{"[ZQ-Mac][Hotkeys] Successfully registered Polish Selected Text hotkey",
                         "[ZQ-Mac][Hotkeys] Successfully registered Fast Polish hotkey"};
  QStringList hotkeyLines;
  for (const QString& line : out.lines()) {
    if (line.startsWith("[ZQ-Mac][Hotkeys]")) hotkeyLines << line;
  }
  // Both keys register at start-up and both register again on the next turn, yet only two
  // registrations stay active.
  EXPECT_EQ(hotkeyLines, pair + pair);
  EXPECT_EQ(f.hotKeys.active().size(), 2u);
}

TEST(HotkeyGates, PauseAndOnboardingDecideWhatAPressDoes) {
  struct Case {
    const char* name;
    std::optional<bool> paused;
    bool onboarding;
    std::optional<int> step;
    int stage;
    uint32_t key;
    bool handled;
    bool captured;  // "OnboardingShortcutHotkeyCaptured" posted
    bool refocus;
  };
  // Outside onboarding, the pause preference alone decides. In onboarding, step 4 always acts;
  // step 3 at stage 2 ignores pause and posts the capture for X only; every other step refocuses
  // onboarding instead.
  const Case cases[] = {
      {"outside onboarding, nothing stored", std::nullopt, false, std::nullopt, 0, kX, true, false, false},
      {"outside onboarding, not paused", false, false, std::nullopt, 0, kC, true, false, false},
      {"paused", true, false, std::nullopt, 0, kX, false, false, false},
      {"paused, fast polish", true, false, std::nullopt, 0, kC, false, false, false},
      {"practice stage, pause ignored", true, true, 3, 2, kX, false, true, false},
      {"practice stage, fast polish does nothing", false, true, 3, 2, kC, false, false, false},
      {"first polish step acts even when paused", true, true, 4, 0, kX, true, false, false},
      {"first polish step, fast polish", std::nullopt, true, 4, 1, kC, true, false, false},
      {"step 2 brings onboarding back", false, true, 2, 0, kC, false, false, true},
      {"step 3 before practice", false, true, 3, 1, kX, false, false, true},
      {"step 5", false, true, 5, 2, kX, false, false, true},
      {"no step", false, true, std::nullopt, 2, kX, false, false, true},
  };
  for (const Case& c : cases) {
    ShellFixture f;
    if (c.paused) f.platform.preferences.setBool(AppDelegate::kGlobalShortcutsPausedKey, *c.paused);
    f.resolved = QStringLiteral("org.gnome.TextEditor");
    AppDelegate delegate(f.services());
    delegate.performStartup();
    f.platform.scheduler.runPending();
    // The launch event is cleared so only the event from the press is counted.
    f.events.clear();
    // Onboarding state is set on the shared fake manager after start-up, so the gates see it only
    // when a key is pressed.
    f.onboarding->active = c.onboarding;
    f.onboarding->currentStepValue = c.step;
    f.onboarding->stage = c.stage;
    QStringList posted;
    std::vector<platform::NotificationCenter::Token> tokens;
    for (const char* name : {"OnboardingShortcutHotkeyCaptured", "OnboardingShortcutHotkeyReleased"}) {
      tokens.push_back(
          f.platform.notifications.addObserver(name, [&posted](const platform::Notification& n) { posted << n.name; }));
    }

    // The backend's return code tells whether the press was consumed: kNoErr when handled,
    // kEventNotHandledErr otherwise.
    const int32_t expected = c.handled ? HotKeyBackend::kNoErr : HotKeyBackend::kEventNotHandledErr;
    EXPECT_EQ(f.hotKeys.press(c.key, kCmdShiftMask), expected) << c.name;
    // A release is sent in every case because the released notification is posted for X whatever
    // the gates decide.
    f.hotKeys.release(c.key, kCmdShiftMask);
    f.platform.scheduler.runPending();

    ASSERT_EQ(f.events.size(), c.handled ? 1u : 0u) << c.name;
    if (c.handled) {
      const auto& event = f.events[0];
      EXPECT_EQ(event.name, "shortcut_key_used") << c.name;
      EXPECT_EQ(event.properties,
                (QMap<QString, QString>{{"source", "global_hotkey"},
                                        {"shortcut_action", c.key == kX ? "nextRewrite" : "instantRewrite"},
                                        {"shortcut", QString::fromUtf8(c.key == kX ? "⌘⇧X" : "⌘⇧C")}}))
          << c.name;
      // The host identifier comes from f.resolved, and the host name comes from the fixture's
      // naming fake.
      EXPECT_EQ(event.hostBundleId, QString("org.gnome.TextEditor")) << c.name;
      EXPECT_EQ(event.hostName, QString("Name of org.gnome.TextEditor")) << c.name;
    }
    QStringList expectedPosts;
    if (c.captured) expectedPosts << "OnboardingShortcutHotkeyCaptured";
    if (c.key == kX) expectedPosts << "OnboardingShortcutHotkeyReleased";  // at every release
    EXPECT_EQ(posted, expectedPosts) << c.name;
    EXPECT_EQ(f.onboarding->refocusCount, c.refocus ? 1 : 0) << c.name;
  }
}

// With no resolved identifier the event has no host identifier and takes the placeholder name
// Current Application.
TEST(HotkeyGates, UsageEventNamesTheCurrentApplicationWhenNothingResolves) {
  ShellFixture f;
  AppDelegate delegate(f.services());
  delegate.performStartup();
  f.platform.scheduler.runPending();
  f.events.clear();
  EXPECT_EQ(f.hotKeys.press(kX, kCmdShiftMask), HotKeyBackend::kNoErr);
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].hostBundleId, std::nullopt);
  EXPECT_EQ(f.events[0].hostName, QString("Current Application"));
}

TEST(HotkeyGates, BothHotKeysPolishAfterTheTrustCheck) {
  struct Case {
    bool trusted;
    QStringList calls;
  };
  // Trusted: one trigger call per key. Untrusted: one trust prompt per key and no trigger.
  const Case cases[] = {{true, {"trigger 0100", "trigger 1100"}}, {false, {"trustPrompt", "trustPrompt"}}};
  for (const Case& c : cases) {
    ShellFixture f;
    f.trusted = c.trusted;
    AppDelegate delegate(f.services());
    delegate.performStartup();
    f.platform.scheduler.runPending();
    f.calls.clear();
    StdoutCapture out;
    f.hotKeys.press(kX, kCmdShiftMask);
    f.hotKeys.press(kC, kCmdShiftMask);
    f.platform.scheduler.runPending();
    const QStringList lines = out.lines();
    // The filter keeps only the calls that start with tr, meaning triggers and trust prompts, in
    // order.
    EXPECT_EQ(f.calls.filter(QRegularExpression("^tr")), c.calls);
    // The invoked line is printed whether or not the process is trusted.
    EXPECT_TRUE(lines.contains("[ZQ-Mac][Action] Polish Selected Text invoked autoReplace=true"));
    // Submenus are dismissed once for each trusted press and never when untrusted.
    EXPECT_EQ(lines.filter("dismissing all submenus").size(), c.trusted ? 2 : 0) << "the menu closes first";
  }
}

TEST(HotkeyGates, ActionStateFollowsTheUndoStackWhileTheDelegateExists) {
  struct Case {
    const char* name;
    QStringList undoStack;
    bool delegateGone;
    ActionMenuState expected;
  };
  // The first two flags are always set and the third only when the undo stack holds something;
  // once the delegate is destroyed, the closure returns a default-constructed state.
  const Case cases[] = {
      {"undo stack empty", {}, false, {true, true, false, false, false, false, false}},
      {"something replaced", {"earlier text"}, false, {true, true, true, false, false, false, false}},
      {"delegate gone", {"earlier text"}, true, {}},
  };
  for (const Case& c : cases) {
    ShellFixture f;
    f.undo.undoStack = c.undoStack;
    std::function<ActionMenuState()> state;
    {
      AppDelegate delegate(f.services());
      // The closure is copied out so it can still be called after the delegate's scope ends.
      state = delegate.hotkeyActionState();
      if (!c.delegateGone) EXPECT_EQ(state(), c.expected) << c.name;
    }
    if (c.delegateGone) EXPECT_EQ(state(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zq::shelltest
