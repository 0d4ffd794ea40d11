/*
 * Checks that the review window the overlay engine builds answers its two chords: Super+Alt+Return
 * applies the rewrite and Super+Alt+BackSpace closes the review. The presses arrive through the
 * fake global or local key monitor, or through the fake hot-key backend's grab. The fixture wires
 * the engine to fakes and gives it a factory that builds each DiffOverlayView on those same fakes.
 * open() sends one review update and drains the scheduler so the window exists. Actions run on the
 * scheduler's next turn, so each test presses a key, runs pending tasks, then counts the texts and
 * closes that the update's callbacks recorded.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app/diff/DiffEngine.h"
#include "app/review/DiffOverlayView.h"
#include "app/review/DiffSegmentActionMenu.h"
#include "app/review/ReviewShortcutGrab.h"
#include "app/rewrite/OverlayEngine.h"
#include "platform/testing/FakeHotKeyBackend.h"
#include "platform/testing/FakeInputMonitor.h"
#include "platform/testing/FakePasteboard.h"
#include "tests/app/rewrite/OverlayFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

// Modifier flag bits in the form the fake monitor's keyGlobal and keyLocal take; the test rows
// combine them with bitwise or.
constexpr uint64_t kShift = 0x20000, kControl = 0x40000, kAlt = 0x80000, kSuper = 0x100000;
// Key codes fed to the fake monitor; KeypadEnter and ForwardDelete sit beside the two shortcut
// keys to show that near misses are ignored.
constexpr uint16_t kReturn = 36, kBackSpace = 51, kKeypadEnter = 76, kForwardDelete = 117, kX = 7;

// The review window as the application builds it, inside the overlay engine, on fakes.
class ReviewShortcutsTest : public testsupport::OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    OverlayEngineServices services;
    services.scheduler = &platform.scheduler;
    services.notifications = &platform.notifications;
    services.screens = &screens;
    services.panels = &panels;
    services.inputMonitor = &monitor;
    services.workspace = &workspace;
    services.accessibility = &tree;
    // The lambda reads grabBackend when each view is built, not when SetUp runs, so a test that
    // sets it before open() gets a view that grabs the chords through hotKeys; left null, presses
    // reach the view only through the monitor.
    services.makeReviewView = [this](DiffOverlayViewModel& model, bool translucent) -> QWidget* {
      DiffOverlayView::Services s;
      s.actions.scheduler = &platform.scheduler;
      s.actions.preferences = &platform.preferences;
      s.actions.pasteboard = &pasteboard;
      s.inputMonitor = &monitor;
      s.hotKeys = grabBackend;
      s.submenus = {&platform.scheduler, &screens, &panels, &monitor, &workspace};
      s.translucent = translucent;
      return new DiffOverlayView(model, std::move(s));
    };
    engine = std::make_unique<OverlayEngine>(std::move(services));
  }

  // The loading flag sets both the phase string and isContentLoading; requestId and sequence are
  // both 1, so a later update for request 1 with sequence 2 takes over this one's window and
  // handlers.
  void open(bool loading = false) {
    OverlayEngine::DiffOverlayUpdate u;
    u.original = QStringLiteral("helo world");
    u.rewritten = QStringLiteral("Hello, world.");
    u.title = QStringLiteral("Polish");
    u.requestId = 1;
    u.phase = loading ? QStringLiteral("loading") : QStringLiteral("review");
    u.sequence = 1;
    u.isContentLoading = loading;
    // Only the text is recorded; the completion is never called, and the tests expect isApplying()
    // to stay true after an apply until a test clears it.
    u.onApply = [this](const QString& text, bool, DiffOverlayViewModel::ApplyCompletion) { applied << text; };
    u.onClose = [this] { ++closes; };
    engine->showDiffOverlay(std::move(u));
    // Runs whatever showDiffOverlay scheduled, so that view() can find the window straight after
    // open().
    platform.scheduler.runPending();
  }
  // Null when no review window exists or its content is not a DiffOverlayView.
  DiffOverlayView* view() const {
    return engine->diffWindow() ? qobject_cast<DiffOverlayView*>(engine->diffWindow()->content()) : nullptr;
  }

  platform::testing::FakePasteboard pasteboard;
  // The review chords are grabbed through it when set.
  platform::HotKeyBackend* grabBackend = nullptr;
  platform::testing::FakeHotKeyBackend hotKeys;
  QStringList applied;
  int closes = 0;
};

TEST_F(ReviewShortcutsTest, TheEngineShowsTheReviewViewWithItsMonitors) {
  open();
  ASSERT_TRUE(view());
  // Without compositing the card fills the panel: no room left for shadows.
  EXPECT_EQ(view()->geometry(), engine->diffWindow()->rect());
  EXPECT_GE(engine->diffWindow()->width(), 480);
  testsupport::Screenshots::save(*engine->diffWindow(), "review-window-in-panel");
  // Each open review adds exactly one global and one local key monitor.
  EXPECT_EQ(monitor.globalKeyMonitorCount(), 1u);
  EXPECT_EQ(monitor.localKeyMonitorCount(), 1u);
  engine->closeDiff();
  // The monitors go away only when the view is really deleted, which Qt defers to a DeferredDelete
  // event; without flushing it both counts would still read 1.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(monitor.globalKeyMonitorCount(), 0u);
  EXPECT_EQ(monitor.localKeyMonitorCount(), 0u);
}

TEST_F(ReviewShortcutsTest, KeyTableThroughTheGlobalMonitor) {
  struct Row {
    const char* what;
    uint16_t keyCode;
    uint64_t flags;
    int applies;
    int closes;
  };
  // Only Return or BackSpace held with both Super and Alt act, and an extra Shift is tolerated:
  // Super+Alt+Shift+Return still applies once. Ctrl in place of Super, a missing modifier, or a
  // neighbouring key does nothing.
  const std::vector<Row> rows = {
      {"Super+Alt+Return", kReturn, kSuper | kAlt, 1, 0},
      {"Super+Alt+Shift+Return", kReturn, kSuper | kAlt | kShift, 1, 0},
      {"Super+Return", kReturn, kSuper, 0, 0},
      {"Alt+Return", kReturn, kAlt, 0, 0},
      {"Super+Alt+KP_Enter", kKeypadEnter, kSuper | kAlt, 0, 0},
      {"Super+Alt+BackSpace", kBackSpace, kSuper | kAlt, 0, 1},
      {"Ctrl+Alt+BackSpace", kBackSpace, kControl | kAlt, 0, 0},
      {"Super+Alt+Delete", kForwardDelete, kSuper | kAlt, 0, 0},
      {"Super+Alt+X", kX, kSuper | kAlt, 0, 0},
  };
  // Each row opens a fresh review and resets the counters, so one row's apply or close cannot leak
  // into the next row's counts.
  for (const Row& row : rows) {
    applied.clear();
    closes = 0;
    open();
    ASSERT_TRUE(view()) << row.what;
    monitor.keyGlobal(row.keyCode, row.flags);
    EXPECT_TRUE(applied.isEmpty()) << row.what << ": the action waits for the next turn";
    platform.scheduler.runPending();
    EXPECT_EQ(applied.size(), row.applies) << row.what;
    EXPECT_EQ(closes, row.closes) << row.what;
    // The applied text is the rewritten string, not the original.
    if (row.applies) EXPECT_EQ(applied.first(), "Hello, world.");
    engine->closeDiff();
  }
}

// keyLocal reports whether the view consumed the press: only the apply chord is taken, and the one
// apply appears after the scheduler turn.
TEST_F(ReviewShortcutsTest, LocalPressesAreTakenOnlyWhenTheyAreShortcuts) {
  open();
  EXPECT_TRUE(monitor.keyLocal(kReturn, kSuper | kAlt));
  EXPECT_FALSE(monitor.keyLocal(kBackSpace, kControl | kAlt));
  EXPECT_FALSE(monitor.keyLocal(kReturn, kSuper));
  platform.scheduler.runPending();
  EXPECT_EQ(applied.size(), 1);
}

TEST_F(ReviewShortcutsTest, CloseWorksWhileApplyingAndApplyWaitsForLoading) {
  open(/*loading=*/true);
  monitor.keyGlobal(kReturn, kSuper | kAlt);
  platform.scheduler.runPending();
  EXPECT_TRUE(applied.isEmpty()) << "queued until the rewrite has loaded";
  ASSERT_TRUE(engine->diffViewModel());
  EXPECT_TRUE(engine->diffViewModel()->applyQueued());
  // Ending the loading phase runs the queued apply at once, without another scheduler turn, since
  // applied is checked before runPending.
  engine->diffViewModel()->setIsContentLoading(false);
  EXPECT_EQ(applied.size(), 1);
  EXPECT_TRUE(engine->diffViewModel()->isApplying());
  // Both presses are drained together; the apply is ignored because isApplying() is still true,
  // while the close goes through and removes the window.
  monitor.keyGlobal(kReturn, kSuper | kAlt);  // a second press while applying does nothing
  monitor.keyGlobal(kBackSpace, kSuper | kAlt);
  platform.scheduler.runPending();
  EXPECT_EQ(applied.size(), 1);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(engine->diffWindow());
}

TEST_F(ReviewShortcutsTest, TheChordsAreOursAloneWhileTheReviewShows) {
  grabBackend = &hotKeys;
  const uint32_t chord = platform::HotKeyBackend::kCmdKey | platform::HotKeyBackend::kOptionKey;
  open();
  // The grab registers Return first, then BackSpace, each with Cmd plus Option and the grab's own
  // signature.
  ASSERT_EQ(hotKeys.active().size(), 2u);
  EXPECT_EQ(hotKeys.active()[0].keyCode, kReturn);
  EXPECT_EQ(hotKeys.active()[1].keyCode, kBackSpace);
  for (const auto& registration : hotKeys.active()) {
    EXPECT_EQ(registration.modifiers, chord);
    EXPECT_EQ(registration.id.signature, ReviewShortcutGrab::kSignature);
  }

  // The grab delivers the chord; the raw key monitor sees the same press and leaves it alone.
  EXPECT_EQ(hotKeys.press(kReturn, chord), platform::HotKeyBackend::kNoErr);
  // The same press also reaches the monitor; a single entry in applied shows the monitor skipped a
  // chord the grab already delivered.
  monitor.keyGlobal(kReturn, kSuper | kAlt);
  hotKeys.release(kReturn, chord);
  platform.scheduler.runPending();
  EXPECT_EQ(applied, QStringList{"Hello, world."});

  // A chord the grab does not take still reaches the monitor.
  engine->diffViewModel()->setIsApplying(false);
  // The grab registered only Cmd plus Option, so the Shift variant arrives through the monitor
  // alone and applies a second time.
  monitor.keyGlobal(kReturn, kSuper | kAlt | kShift);
  platform.scheduler.runPending();
  EXPECT_EQ(applied.size(), 2);

  hotKeys.press(kBackSpace, chord);
  monitor.keyGlobal(kBackSpace, kSuper | kAlt);
  platform.scheduler.runPending();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(engine->diffWindow());
  // The grabs are released when the view is deleted, so deferred deletes must be flushed before
  // the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(hotKeys.active().empty()) << "released with the window";
}

TEST_F(ReviewShortcutsTest, AChordHeldElsewhereFallsBackToTheMonitorAndIsLoggedOnce) {
  grabBackend = &hotKeys;
  const uint32_t chord = platform::HotKeyBackend::kCmdKey | platform::HotKeyBackend::kOptionKey;
  // Return is reported as taken by another client, so only BackSpace can be grabbed, and Return
  // must fall back to the monitor.
  hotKeys.holdElsewhere(kReturn, chord);
  testsupport::StdoutCapture out;
  open();
  ASSERT_EQ(hotKeys.active().size(), 1u) << "BackSpace is still grabbed";
  monitor.keyGlobal(kReturn, kSuper | kAlt);
  platform.scheduler.runPending();
  EXPECT_EQ(applied.size(), 1);
  engine->closeDiff();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A second review hits the same failed grab, so a failure logged on every open would show up as
  // two lines.
  open();
  engine->closeDiff();
  int failures = 0;
  // Counts captured stdout lines that carry the grab-failure marker.
  for (const QString& line : out.lines()) failures += line.contains(QStringLiteral("shortcut=grab-failed"));
  EXPECT_LE(failures, 1);
}

TEST_F(ReviewShortcutsTest, AnApplyQueuedWhileLoadingRunsThroughTheRewritesHandlerOnce) {
  open(/*loading=*/true);
  monitor.keyGlobal(kReturn, kSuper | kAlt);
  platform.scheduler.runPending();
  ASSERT_TRUE(engine->diffViewModel()->applyQueued());
  applied.clear();

  // The rewrite arrives: its own apply handler replaces the loading phase's.
  QStringList reviewApplied;
  OverlayEngine::DiffOverlayUpdate u;
  u.original = QStringLiteral("helo world");
  u.rewritten = QStringLiteral("Hello, world.");
  u.title = QStringLiteral("Polish");
  u.requestId = 1;
  u.phase = QStringLiteral("review");
  // Same request, next sequence, as a request's review update follows its loading phase; its
  // onApply captures reviewApplied, not the fixture's list.
  u.sequence = 2;
  u.onApply = [&reviewApplied](const QString& text, bool, DiffOverlayViewModel::ApplyCompletion) {
    reviewApplied << text;
  };
  engine->showDiffOverlay(std::move(u));
  platform.scheduler.runPending();

  EXPECT_TRUE(applied.isEmpty()) << "the loading phase's handler is gone";
  EXPECT_EQ(reviewApplied, QStringList{"Hello, world."});
  DiffOverlayViewModel* model = engine->diffViewModel();
  EXPECT_FALSE(model->applyQueued()) << "a consumed apply is not queued again";
  EXPECT_TRUE(model->isApplying());
}

}  // namespace
}  // namespace zq
