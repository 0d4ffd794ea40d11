/*
 * Checks that the action-menu hot-key binder registers the two configured shortcuts through a fake
 * backend, registers again when the configuration changes or it resumes, and routes presses and
 * releases to gates, actions and onboarding notifications. A manual scheduler stands in for later
 * event-loop turns. Anything the binder defers only happens when a test calls runPending, so the
 * tests assert once before and once after it. The fixture writes gate queries, actions, usage
 * events and onboarding notifications into one ordered list, so a test can check both what
 * happened and in which order.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "app/actionmenu/ActionMenuHotkeyBinder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Preferences.h"
#include "platform/testing/FakeAttentionRequest.h"
#include "platform/testing/FakeHotKeyBackend.h"
#include "platform/testing/ManualScheduler.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using platform::HotKeyBackend;
using testsupport::StdoutCapture;

// Backend-side mask the tests press with; the binder is expected to translate the configured
// command-shift flags into this value before registering.
constexpr uint32_t kCmdShiftMask = 768;

// A binder over fakes whose gates, action table and usage events are recorded.
struct BinderFixture {
  platform::testing::ManualScheduler scheduler;
  platform::NotificationCenter notifications{scheduler};
  platform::Preferences preferences;
  HotkeyConfigurationService configuration{preferences};
  platform::testing::FakeHotKeyBackend backend;
  platform::testing::FakeAttentionRequest attention;

  bool blocked = false;
  bool practice = false;
  bool canNext = true;
  QStringList calls;  // gates, actions, usage events and notifications in order

  // Observer tokens from make() are stored in the fixture so they outlive the make() call.
  std::vector<platform::NotificationCenter::Token> tokens;

  // Builds a binder over the fixture's fakes; each callback only appends a marker to calls and
  // reads the fixture's current flags, so a test can flip blocked, practice or canNext between
  // presses without rebuilding the binder.
  std::unique_ptr<ActionMenuHotkeyBinder> make() {
    ActionMenuActions actions;
    actions.onNext = [this] { calls << "onNext"; };
    actions.onInstantRewrite = [this] { calls << "onInstantRewrite"; };
    // The gates are passed as blocked, practice, state, but presses query them as blocked, state,
    // practice, which is the order the press test expects.
    ActionMenuHotkeyBinder::Gates gates{[this] {
                                          calls << "blocked?";
                                          return blocked;
                                        },
                                        [this] {
                                          calls << "practice?";
                                          return practice;
                                        },
                                        [this] {
                                          calls << "state?";
                                          ActionMenuState state;
                                          state.canNext = canNext;
                                          return state;
                                        }};
    ActionMenuHotkeyBinder::Environment environment{
        &backend, &attention, &scheduler, &notifications,
        [this](const QString& event, const QMap<QString, QString>& p) {
          // Usage events are flattened to "event source action shortcut", for example
          // "shortcut_key_used global_hotkey nextRewrite ⌘⇧X", so a test can compare whole
          // strings.
          calls << event + " " + p.value("source") + " " + p.value("shortcut_action") + " " + p.value("shortcut");
        }};
    for (const QString& name : {ActionMenuHotkeyBinder::kOnboardingShortcutHotkeyCaptured,
                                ActionMenuHotkeyBinder::kOnboardingShortcutHotkeyReleased}) {
      tokens.push_back(notifications.addObserver(name, [this](const platform::Notification& n) { calls << n.name; }));
    }
    return std::make_unique<ActionMenuHotkeyBinder>(configuration, actions, gates, environment);
  }
};

TEST(ActionMenuHotkeyBinderTest, RegistersAtCreationAndAgainOnTheNextTurn) {
  BinderFixture f;
  StdoutCapture out;
  auto binder = f.make();
  f.scheduler.runPending();
  const QStringList pair{"[ZQ-Mac][Hotkeys] Successfully registered Polish Selected Text hotkey",
                         "[ZQ-Mac][Hotkeys] Successfully registered Fast Polish hotkey"};
  // pair + pair: the same two lines come from the registration at creation and from the one on the
  // next turn, yet only two entries stay active.
  EXPECT_EQ(out.lines(), pair + pair);
  ASSERT_EQ(f.backend.active().size(), 2u);
  EXPECT_EQ(f.backend.active()[0].keyCode, 7u);
  EXPECT_EQ(f.backend.active()[0].modifiers, kCmdShiftMask);
  // Ids restart at 1 on each registration pass, so after the second pass Polish Selected Text is
  // again id 1 and Fast Polish id 2.
  EXPECT_EQ(f.backend.active()[0].id.id, 1u);
  EXPECT_EQ(f.backend.active()[1].keyCode, 8u);
  EXPECT_EQ(f.backend.active()[1].id.id, 2u);

  // Clearing Fast Polish: after the delivery only Polish Selected Text is registered, as id 1.
  f.configuration.setShortcut(ActionType::instantRewrite, std::nullopt);
  EXPECT_EQ(f.backend.active().size(), 2u) << "the new table arrives on a later turn";
  f.scheduler.runPending();
  // After the turn the table is rebuilt from scratch: only key 7 remains, and it takes id 1.
  ASSERT_EQ(f.backend.active().size(), 1u);
  EXPECT_EQ(f.backend.active()[0].keyCode, 7u);
  EXPECT_EQ(f.backend.active()[0].id.id, 1u);

  // A new binding moves the hot key; the old combination no longer reaches us.
  f.configuration.setShortcut(ActionType::nextRewrite, KeyboardShortcut{40, 0x180000, "K"});
  f.scheduler.runPending();
  // nullopt means no registered hot key matched, so the old combination is no longer claimed.
  EXPECT_EQ(f.backend.press(7, kCmdShiftMask), std::nullopt);
  // The stored flags 0x180000 reach the backend as mask 0x900, which is why the press uses that
  // value rather than kCmdShiftMask.
  EXPECT_EQ(f.backend.press(40, 0x900), HotKeyBackend::kNoErr);

  // Once the binder is gone, nothing is registered and later changes reach nobody.
  binder.reset();
  // Destroying the binder unregisters at once, and the runPending that follows shows that no
  // deferred registration outlives it.
  EXPECT_TRUE(f.backend.active().empty());
  f.configuration.setShortcut(ActionType::instantRewrite, KeyboardShortcut{8, 0x120000, "C"});
  f.scheduler.runPending();
  EXPECT_TRUE(f.backend.active().empty());
}

TEST(ActionMenuHotkeyBinderTest, PressesConsultTheGatesInOrderAndAct) {
  struct Case {
    const char* name;
    uint32_t keyCode;  // 7: Polish Selected Text, 8: Fast Polish
    bool blocked;
    bool practice;
    bool canNext;
    int32_t status;
    QStringList after;  // beyond the three gate calls, including what the next turn posts
  };
  // Expected usage-event lines: event name, source, action and shortcut label for each key.
  const QString x = QString::fromUtf8("shortcut_key_used global_hotkey nextRewrite ⌘⇧X");
  const QString c = QString::fromUtf8("shortcut_key_used global_hotkey instantRewrite ⌘⇧C");
  // Practice on key 7 beats both blocked and a false canNext and only posts the capture
  // notification; practice on key 8 suppresses the action without telling onboarding.
  const Case cases[] = {
      {"polish acts", 7, false, false, true, HotKeyBackend::kNoErr, {x, "onNext"}},
      {"fast polish acts", 8, false, false, true, HotKeyBackend::kNoErr, {c, "onInstantRewrite"}},
      {"polish blocked", 7, true, false, true, HotKeyBackend::kEventNotHandledErr, {}},
      {"fast polish blocked", 8, true, false, true, HotKeyBackend::kEventNotHandledErr, {}},
      {"polish without canNext", 7, false, false, false, HotKeyBackend::kEventNotHandledErr, {}},
      {"fast polish without canNext", 8, false, false, false, HotKeyBackend::kEventNotHandledErr, {}},
      {"polish practice only tells onboarding",
       7,
       false,
       true,
       true,
       HotKeyBackend::kEventNotHandledErr,
       {"OnboardingShortcutHotkeyCaptured"}},
      {"polish practice wins over blocked",
       7,
       true,
       true,
       false,
       HotKeyBackend::kEventNotHandledErr,
       {"OnboardingShortcutHotkeyCaptured"}},
      {"fast polish practice does nothing", 8, false, true, true, HotKeyBackend::kEventNotHandledErr, {}},
  };
  // A fresh fixture per case keeps flags, ids and recorded calls from leaking between cases; the
  // first runPending lets the creation-time re-registration finish before calls is cleared.
  for (const Case& k : cases) {
    BinderFixture f;
    auto binder = f.make();
    f.scheduler.runPending();
    f.blocked = k.blocked;
    f.practice = k.practice;
    f.canNext = k.canNext;
    f.calls.clear();
    // Only a press that leads to an action reports kNoErr; blocked, no canNext or practice all
    // leave the event unhandled.
    EXPECT_EQ(f.backend.press(k.keyCode, kCmdShiftMask), k.status) << k.name;
    // The onboarding notification is posted on a later turn, so this runPending must run before
    // calls is compared.
    f.scheduler.runPending();
    // All three gates are queried on every press, even when the first already says blocked, and
    // the usage event is recorded before the action runs.
    EXPECT_EQ(f.calls, QStringList({"blocked?", "state?", "practice?"}) + k.after) << k.name;
  }
}

TEST(ActionMenuHotkeyBinderTest, ReleaseOfPolishAlwaysTellsOnboardingAndFastPolishHasNoRelease) {
  BinderFixture f;
  auto binder = f.make();
  f.scheduler.runPending();
  f.blocked = true;
  f.calls.clear();
  StdoutCapture out;
  // The release of key 7 is handled even while blocked, and it queries no gate.
  EXPECT_EQ(f.backend.release(7, kCmdShiftMask), HotKeyBackend::kNoErr);
  // Fast Polish has no release handler, so its release is logged as having none and left
  // unhandled.
  EXPECT_EQ(f.backend.release(8, kCmdShiftMask), HotKeyBackend::kEventNotHandledErr);
  EXPECT_TRUE(f.calls.isEmpty()) << "posted on a later turn, without consulting a gate";
  f.scheduler.runPending();
  // The released notification appears only after the scheduled turn.
  EXPECT_EQ(f.calls, QStringList{"OnboardingShortcutHotkeyReleased"});
  EXPECT_EQ(out.lines(), (QStringList{"[ZQ-Mac][Hotkeys] Received hotkey release id=1",
                                      "[ZQ-Mac][Hotkeys] Hotkey event id=2 has no registered handler"}));
}

}  // namespace
}  // namespace zq

namespace zq {
namespace {

TEST(ActionMenuHotkeyBinderTest, PauseReleasesTheHotKeysAndResumeRegistersTheBindingsOfThatMoment) {
  BinderFixture f;
  auto binder = f.make();
  f.scheduler.runPending();
  ASSERT_EQ(f.backend.active().size(), 2u);

  // pause unregisters right away; no scheduler turn is needed.
  binder->pause();
  EXPECT_TRUE(binder->isPaused());
  EXPECT_TRUE(f.backend.active().empty());
  EXPECT_EQ(f.backend.press(7, kCmdShiftMask), std::nullopt) << "a paused combination reaches the focused window";

  // A change while paused is not registered behind the recorder's back...
  f.configuration.setShortcut(ActionType::nextRewrite, KeyboardShortcut{40, 0x120000, "K"});
  // Even after the pending turn, the configuration change leaves the backend empty while paused.
  f.scheduler.runPending();
  EXPECT_TRUE(f.backend.active().empty());

  // ...but is what resume registers.
  binder->resume();
  EXPECT_FALSE(binder->isPaused());
  ASSERT_EQ(f.backend.active().size(), 2u);
  EXPECT_EQ(f.backend.active()[0].keyCode, 40u);
  EXPECT_EQ(f.backend.active()[1].keyCode, 8u);
  // The binding set while paused used 0x120000, so it is pressed with the same mask 768 as the
  // defaults.
  EXPECT_EQ(f.backend.press(40, kCmdShiftMask), HotKeyBackend::kNoErr);
  EXPECT_EQ(f.calls.filter("onNext").size(), 1);

  // Resuming twice registers nothing twice.
  binder->resume();
  EXPECT_EQ(f.backend.active().size(), 2u);
}

}  // namespace
}  // namespace zq
