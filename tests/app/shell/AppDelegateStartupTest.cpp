/*
 * Drives AppDelegate::performStartup against the ShellFixture fakes and checks what a launch
 * leaves behind: ordered log lines, the service calls made, hot keys, status item, focus logger,
 * notification observers and the single launch event. Work that start-up defers is checked by
 * stepping the fixture's scheduler, with runPending for the next turn and advance for timed
 * follow-ups. Other cases vary stored preferences to choose between onboarding and the activity
 * window, and to decide whether the bundle-identifier migration runs. The last case shows that a
 * second running copy hands over to the first and sets up nothing.
 */
#include <gtest/gtest.h>

#include "app/settings/HotkeySettingsView.h"

#include "tests/app/shell/ShellFixture.h"

namespace zq::shelltest {
namespace {

using platform::Millis;

TEST(AppDelegateStartup, LogsItsLinesInOrderAndSendsTheLaunchEvent) {
  ShellFixture f;
  AppDelegate delegate(f.services());
  // The capture is opened before performStartup so every line start-up prints is collected, from
  // the started line to the completed line.
  StdoutCapture out;
  delegate.performStartup();
  const QStringList lines = out.lines();

  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), "[ZQ-Mac] App initialization started (AppDelegate)");
  EXPECT_EQ(lines.last(), "[ZQ-Mac] App initialization completed");
  const qsizetype migration = lines.indexOf("[ZQ-Mac] Performing bundleID migration");
  const qsizetype focus = lines.indexOf("[ZQ-Mac][FocusLogger] Started observing app activations");
  // indexOf gives -1 for a missing line, so migration > 0 proves that line is present and is not
  // the first; the joined lines are printed on failure to show the real order.
  EXPECT_TRUE(migration > 0 && focus > migration) << lines.join('\n').toStdString();

  // The fixture records service calls by name, and prepare must come before any other call the
  // delegate makes.
  EXPECT_EQ(f.calls.first(), "prepare");
  EXPECT_TRUE(delegate.actions().has_value());
  ASSERT_NE(delegate.hotkeyBinder(), nullptr);
  // Two active registrations, one for each hot key; HotkeyGates expects the same pair of success
  // lines.
  EXPECT_EQ(f.hotKeys.active().size(), 2u);
  ASSERT_NE(delegate.actionMenuModel(), nullptr);
  // Only the first three flags are given, so the remaining fields keep their default values;
  // HotkeyGates shows that the third flag follows the undo stack.
  EXPECT_EQ(delegate.actionMenuModel()->state(), (ActionMenuState{true, true, false}));
  EXPECT_TRUE(delegate.statusItem().isSetUp());
  EXPECT_EQ(f.statusItem.toolTip(), "Polish selected text");
  EXPECT_EQ(f.statusItem.showCount(), 1);
  EXPECT_EQ(f.polishPopover->startedInterval, Millis(100));
  EXPECT_TRUE(f.focusLogger.isRunning());

  // Exactly one event, so a second send during start-up would fail here.
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].name, "app_launch_completed");
  EXPECT_TRUE(f.events[0].properties.isEmpty());
  // Nothing is resolved for the front application, so the launch event has no host identifier and
  // takes the running application's own name as its host name.
  EXPECT_EQ(f.events[0].hostBundleId, std::nullopt);
  EXPECT_EQ(f.events[0].hostName, QString("Zenquill"));

  // The catalogue refresh starts on a later turn; start-up does not wait for it.
  EXPECT_FALSE(f.calls.contains("refresh"));
  // runPending runs work queued for the next turn without moving the clock, and that is enough for
  // the refresh to start.
  f.platform.scheduler.runPending();
  EXPECT_TRUE(f.calls.contains("refresh"));
  // Nine observers, each once (observer 5 only where the session can be watched: not here).
  // Resigning active has one more: the guided-tooltip manager the delegate owns watches it too.
  for (const QString& name :
       {AppDelegate::kOpenSendFeedback, AppDelegate::kOpenZenquillMenu, AppDelegate::kApplicationDidResignActive,
        AppDelegate::kApplicationDidBecomeActive, AppDelegate::kOnboardingDidClose,
        AppDelegate::kOnboardingStepDidChange, AppDelegate::kShowMouseholeEffect}) {
    const size_t expected = name == AppDelegate::kApplicationDidResignActive ? 2u : 1u;
    EXPECT_EQ(f.platform.notifications.observerCount(name), expected) << name.toStdString();
  }
}

TEST(AppDelegateStartup, FirstLaunchOpensOnboardingAtStepOneAfterATenthOfASecond) {
  ShellFixture f;
  // The tooltip flag is stored true first so the test can see the onboarding path overwrite it.
  f.platform.preferences.setBool(AppDelegate::kHasSeenPostOnboardingTooltipKey, true);
  AppDelegate delegate(f.services());
  delegate.performStartup();

  // At 99 ms the 100 ms follow-up has not fired. The capture opens only after this step, so it
  // gathers the follow-up's lines alone.
  f.platform.scheduler.advance(Millis(99));
  EXPECT_EQ(f.onboarding->showCount, 0);
  StdoutCapture out;
  // One more millisecond reaches the 100 ms delay exactly, so the follow-up runs inside this
  // advance.
  f.platform.scheduler.advance(Millis(1));
  EXPECT_TRUE(out.lines().contains("[ZQ-Mac] Checking Onboarding Status: hasSeenOnboarding = false"));

  EXPECT_EQ(f.onboarding->showCount, 1);
  EXPECT_EQ(f.onboarding->currentStepValue, 1);
  // The onboarding path stores false, replacing the true stored above.
  EXPECT_EQ(f.platform.preferences.boolValue(AppDelegate::kHasSeenPostOnboardingTooltipKey), false);
  // First launch makes no activity window.
  EXPECT_EQ(delegate.activityWindowController(), nullptr);
}

TEST(AppDelegateStartup, LaterLaunchShowsTheActivityWindowActivated) {
  struct Case {
    std::optional<bool> tooltipSeen;
    bool expectCatchUpLine;
  };
  // The tooltip flag is absent, false or true. Both the absent and the false case print the
  // catch-up line, so an absent flag reads as false.
  for (const Case& c : {Case{std::nullopt, true}, Case{false, true}, Case{true, false}}) {
    ShellFixture f;
    f.platform.preferences.setBool(AppDelegate::kHasSeenOnboardingKey, true);
    if (c.tooltipSeen) f.platform.preferences.setBool(AppDelegate::kHasSeenPostOnboardingTooltipKey, *c.tooltipSeen);
    int refreshes = 0;
    // The observer is added before the delegate exists so a refresh posted at any point after
    // start-up is counted.
    auto token = f.platform.notifications.addObserver("ActivityWindowRefresh",
                                                      [&](const platform::Notification&) { ++refreshes; });
    AppDelegate delegate(f.services());
    delegate.performStartup();
    StdoutCapture out;
    f.platform.scheduler.advance(Millis(100));
    const QStringList lines = out.lines();

    EXPECT_TRUE(lines.contains("[ZQ-Mac] Checking Onboarding Status: hasSeenOnboarding = true"));
    EXPECT_EQ(lines.contains("[ZQ-Mac] Catch-up post-onboarding tooltip"), c.expectCatchUpLine);
    ASSERT_NE(delegate.activityWindowController(), nullptr);
    EXPECT_TRUE(delegate.activityWindowController()->isVisible());
    // The fake window must have been shown activated, not merely made visible.
    EXPECT_TRUE(recordedActivityWindow(delegate)->lastShowActivated);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(f.onboarding->showCount, 0);
    // Only the onboarding path resets the tooltip flag.
    EXPECT_EQ(f.platform.preferences.boolValue(AppDelegate::kHasSeenPostOnboardingTooltipKey), c.tooltipSeen);
  }
}

// Started by the application menu's "Keyboard Shortcuts" action with no other copy running: the
// launch follow-up opens that window over the first window, whichever that is.
TEST(AppDelegateStartup, AKeyboardShortcutsLaunchOpensThatWindowAfterTheFirstOne) {
  for (const bool seen : {false, true}) {
    ShellFixture f;
    f.platform.preferences.setBool(AppDelegate::kHasSeenOnboardingKey, seen);
    AppDelegateServices services = f.services();
    // The launch flag is set on a copy of the services before that copy is moved into the
    // delegate.
    services.openKeyboardShortcutsAtLaunch = true;
    AppDelegate delegate(std::move(services));
    StdoutCapture quiet;
    delegate.performStartup();
    // The settings controller does not exist right after start-up; the 100 ms follow-up creates
    // it.
    EXPECT_EQ(delegate.menuHandler().hotkeySettingsController(), nullptr);
    f.platform.scheduler.advance(Millis(100));
    ASSERT_NE(delegate.menuHandler().hotkeySettingsController(), nullptr);
    EXPECT_TRUE(delegate.menuHandler().hotkeySettingsController()->window().isVisible());
    // The shortcuts window opens in both cases, and onboarding is also shown only when it has not
    // been seen.
    EXPECT_EQ(f.onboarding->showCount, seen ? 0 : 1);
  }
}

TEST(AppDelegateStartup, MigrationRunsUnlessRecordedAndTheConfigurationHasEntries) {
  struct Case {
    std::optional<bool> completed;
    size_t count;
    bool expectMigration;
  };
  // Migration is skipped only when the completed flag is stored true and the configuration has
  // entries; an empty configuration migrates even when the flag is recorded as done.
  for (const Case& c : {Case{std::nullopt, 0, true}, Case{std::nullopt, 4, true}, Case{false, 4, true},
                        Case{true, 0, true}, Case{true, 4, false}}) {
    ShellFixture f;
    if (c.completed) f.platform.preferences.setBool(AppDelegate::kBundleIDMigrationCompletedKey, *c.completed);
    f.configurationCount = c.count;
    AppDelegate delegate(f.services());
    StdoutCapture out;
    delegate.performStartup();
    const QStringList lines = out.lines();
    EXPECT_EQ(f.calls.count("migrate"), c.expectMigration ? 1 : 0) << c.count;
    EXPECT_EQ(lines.contains("[ZQ-Mac] Performing bundleID migration"), c.expectMigration);
    // Whether or not migration ran, the completed flag ends up stored true.
    EXPECT_EQ(f.platform.preferences.boolValue(AppDelegate::kBundleIDMigrationCompletedKey), true);
  }
}

TEST(AppDelegateStartup, SecondCopyActivatesTheFirstAndSetsUpNothing) {
  ShellFixture f;
  // Two running copies share the bundle identifier: this process's pid and pid 77.
  f.workspace.addApplication(app(kOwnPid, kOwnBundleID, "Zenquill"));
  f.workspace.addApplication(app(77, kOwnBundleID, "Zenquill"));
  AppDelegate delegate(f.services());
  StdoutCapture out;
  delegate.performStartup();
  // runUntilIdle also drains timed work, so any follow-up that start-up scheduled would show up in
  // the checks below.
  f.platform.scheduler.runUntilIdle();

  // No output at all: the second copy stops before it prints even the initialization-started line.
  EXPECT_TRUE(out.lines().isEmpty());
  // Exactly one activation request, aimed at the other copy's pid.
  EXPECT_EQ(f.workspace.activationRequests(), QList<qint64>{77});
  // The quit hand-shake ran with nothing queued: the process ends after one hop.
  EXPECT_EQ(f.quitCount, 1);
  EXPECT_TRUE(f.events.empty());
  EXPECT_FALSE(delegate.statusItem().isSetUp());
  EXPECT_EQ(f.statusItem.showCount(), 0);
  EXPECT_EQ(delegate.hotkeyBinder(), nullptr);
  EXPECT_FALSE(f.focusLogger.isRunning());
  EXPECT_EQ(f.platform.notifications.observerCount(AppDelegate::kOpenSendFeedback), 0u);
  EXPECT_EQ(f.onboarding->showCount, 0);
  // The call list is empty, so not even prepare ran, unlike in a single-copy launch.
  EXPECT_TRUE(f.calls.isEmpty()) << f.calls.join(", ").toStdString();
}

}  // namespace
}  // namespace zq::shelltest
