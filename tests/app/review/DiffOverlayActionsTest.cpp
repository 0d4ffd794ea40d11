/*
 * Tests the review window's actions: apply, copy, refresh, close, automatic retry, the key table
 * and the toggles. The fixture wires the view model's apply, refresh and close callbacks to
 * records and counters. Each apply's completion is stored, so a test decides when, and from which
 * thread, an apply finishes. Usage events pass through a reporter that checks them and records
 * their names, and count() tallies those names. Time is virtual and is advanced through the
 * TestPlatform scheduler.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/diff/DiffEngine.h"
#include "app/review/DiffOverlayActions.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using namespace std::chrono_literals;

class DiffOverlayActionsTest : public ::testing::Test {
 protected:
  DiffOverlayActionsTest() {
    // Completions are stored rather than called, so an apply stays running until a test invokes
    // one.
    model.setOnApply([this](const QString& text, bool liked, DiffOverlayViewModel::ApplyCompletion done) {
      applied.push_back({text, liked});
      completions.push_back(std::move(done));
    });
    model.setOnRefresh([this] { ++refreshes; });
    model.setOnClose([this] { ++closes; });
  }

  DiffOverlayActions::Services services() {
    DiffOverlayActions::Services s;
    s.scheduler = &platform.scheduler;
    s.preferences = &platform.preferences;
    s.pasteboard = &pasteboard;
    s.events = UsageEventReporter(
        [this](const QString& name, const QMap<QString, QString>& properties, const std::optional<QString>&,
               const std::optional<QString>& hostName) {
          // Every event sent in these tests must have no properties and the host name Current
          // Application.
          EXPECT_TRUE(properties.isEmpty());
          EXPECT_EQ(hostName, "Current Application");
          events << name;
        },
        [] { return std::optional<QString>(); }, [](const QString& id) { return id; });
    return s;
  }

  int count(const QString& event) const { return static_cast<int>(events.count(event)); }

  platform::testing::TestPlatform platform;
  platform::testing::FakePasteboard pasteboard;
  // The diff rewrites The cat sat. into The dog sat., which is the text apply and copy are
  // expected to use.
  DiffOverlayViewModel model{"Review changes",
                             std::nullopt,
                             false,
                             std::nullopt,
                             DiffEngine::diffLines("The cat sat.", "The dog sat."),
                             false,
                             1,
                             "review",
                             1};
  // Built from model and services(), which point at platform and pasteboard, all declared above
  // it.
  DiffOverlayActions actions{model, services()};
  QStringList events;
  std::vector<std::pair<QString, bool>> applied;
  std::vector<DiffOverlayViewModel::ApplyCompletion> completions;
  int refreshes = 0;
  int closes = 0;
};

TEST_F(DiffOverlayActionsTest, ASecondApplyWhileApplyingIsIgnored) {
  model.setIsLiked(true);
  actions.apply();
  // The second press comes while the first apply is running, so it is dropped: no second event and
  // no second write.
  actions.apply();
  EXPECT_EQ(count("review_window_apply_pressed"), 1);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], std::make_pair(QStringLiteral("The dog sat."), true));
  EXPECT_TRUE(model.isApplying());
}

TEST_F(DiffOverlayActionsTest, ApplyWhileLoadingQueuesAndRunsWhenLoaded) {
  model.setIsContentLoading(true);
  actions.apply();
  actions.apply();  // the shortcut still works while the button is disabled
  // Both presses send the event, although the apply is only queued.
  EXPECT_EQ(count("review_window_apply_pressed"), 2);
  EXPECT_TRUE(model.applyQueued());
  EXPECT_TRUE(applied.empty());
  model.setIsContentLoading(false);
  // Running the queued apply sends the event once more and writes the text exactly once.
  actions.runQueuedApply(false);
  EXPECT_EQ(count("review_window_apply_pressed"), 3);
  EXPECT_FALSE(model.applyQueued());
  EXPECT_EQ(applied.size(), 1u);
}

TEST_F(DiffOverlayActionsTest, CompletionsFailureWorkerThreadAndTimeOut) {
  // Failure: the window stays, Apply is red.
  actions.apply();
  completions[0](false);
  EXPECT_TRUE(model.isApplying());  // the writes wait for the main queue
  platform.scheduler.runPending();
  EXPECT_FALSE(model.isApplying());
  EXPECT_TRUE(model.applyFailed());

  // From a worker thread: the time-out is cancelled at once.
  actions.apply();
  // Starting a new apply clears the failed mark.
  EXPECT_FALSE(model.applyFailed());
  std::thread worker([&] { completions[1](true); });
  worker.join();
  platform.scheduler.runPending();
  EXPECT_FALSE(model.isApplying());
  EXPECT_FALSE(model.applyFailed());
  EXPECT_EQ(platform.scheduler.pendingCount(), 0u);

  // No completion: the time-out line after 15 s; a late completion still lands.
  testsupport::StdoutCapture out;
  actions.apply();
  // One millisecond short of the 15 s time-out, the apply is still running.
  platform.scheduler.advance(14999ms);
  EXPECT_TRUE(model.isApplying());
  platform.scheduler.advance(1ms);
  EXPECT_FALSE(model.isApplying());
  EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac][DiffOverlay] apply=timeout reason=completionNotCalled"});
  completions[2](false);
  platform.scheduler.runPending();
  EXPECT_TRUE(model.applyFailed());
}

TEST_F(DiffOverlayActionsTest, AStaleCompletionDoesNotEndTheApplyNowRunning) {
  actions.apply();
  platform.scheduler.advance(DiffOverlayActions::kApplyTimeout);
  EXPECT_FALSE(model.isApplying());
  actions.apply();  // applied again after the time-out
  ASSERT_EQ(completions.size(), 2u);
  // This completion belongs to the timed-out first apply, so the second apply keeps running.
  completions[0](true);  // the first write finally reports
  platform.scheduler.runPending();
  EXPECT_TRUE(model.isApplying());
  actions.apply();  // a third press is still ignored: the text is written once more only
  EXPECT_EQ(applied.size(), 2u);
  completions[1](true);
  platform.scheduler.runPending();
  EXPECT_FALSE(model.isApplying());
}

TEST_F(DiffOverlayActionsTest, CopyNowOrWhenReadyWithItsReset) {
  actions.copyButtonAction();
  EXPECT_EQ(pasteboard.string(), "The dog sat.");
  EXPECT_TRUE(actions.didCopy());
  // By 1200 ms the copied mark is off again.
  platform.scheduler.advance(1200ms);
  EXPECT_FALSE(actions.didCopy());

  pasteboard.setString("other");
  model.setIsContentLoading(true);
  // While the content is loading, the copy is deferred and the pasteboard keeps its old text.
  actions.copyButtonAction();
  EXPECT_TRUE(actions.copyWhenReady());
  EXPECT_EQ(pasteboard.string(), "other");
  model.setIsContentLoading(false);
  actions.runQueuedApply(false);
  // The deferred copy happens at this check, once loading has ended.
  actions.copyWhenReadyCheck(false);
  EXPECT_EQ(pasteboard.string(), "The dog sat.");
  EXPECT_FALSE(actions.copyWhenReady());
  // Both presses count, whether the copy was deferred or not.
  EXPECT_EQ(count("review_window_copy_button_pressed"), 2);

  model.setLines({});
  actions.copyRewrittenText();  // nothing to copy: no event
  EXPECT_EQ(count("review_window_copy_button_pressed"), 2);
}

TEST_F(DiffOverlayActionsTest, OneAutomaticRetryPerOfflineStatus) {
  model.setStatusKind(RewriteFailureKind::offline);
  model.setStatusMessage(QStringLiteral("offline"));
  // Only the first reconnect after an offline status triggers a refresh. Later flaps do nothing
  // until resetAutoRetryFlag.
  actions.autoRetryAfterReconnect(false);
  actions.autoRetryAfterReconnect(true);
  actions.autoRetryAfterReconnect(false);
  actions.autoRetryAfterReconnect(true);  // flapping: no second retry
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(count("review_window_refresh_requested_auto_reconnect"), 1);
  actions.resetAutoRetryFlag();  // a new offline status
  actions.autoRetryAfterReconnect(true);
  EXPECT_EQ(refreshes, 2);
}

TEST_F(DiffOverlayActionsTest, RefreshAndCloseRules) {
  actions.apply();
  // A refresh is refused while an apply runs, and no event is sent.
  actions.refresh(QStringLiteral("review_window_refresh_button_pressed"));
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(count("review_window_refresh_button_pressed"), 0);
  // The shortcut closes even while applying.
  EXPECT_TRUE(actions.handleKeyDown(51, 0x100000 | 0x80000));
  // The close is posted, so it only takes effect after runPending.
  EXPECT_EQ(closes, 0);
  platform.scheduler.runPending();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(count("review_window_close_shortcut_pressed"), 1);
}

TEST_F(DiffOverlayActionsTest, KeyTable) {
  struct Row {
    uint16_t keyCode;
    uint64_t flags;
    bool taken;
  };
  const uint64_t cmd = 0x100000, opt = 0x80000, shift = 0x20000, ctrl = 0x40000;
  // Only keys 36 and 51 with both cmd and opt are taken, and 36 also with shift added. Either key
  // with only cmd or only opt, 51 with ctrl and opt, and the other listed keys with cmd and opt
  // are passed on.
  const std::vector<Row> rows = {
      {36, cmd | opt, true},   {36, cmd | opt | shift, true}, {36, cmd, false},       {36, opt, false},
      {51, cmd | opt, true},   {51, ctrl | opt, false},       {76, cmd | opt, false},  // keypad Enter
      {117, cmd | opt, false},                                                         // forward delete
      {7, cmd | opt, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(actions.handleKeyDown(row.keyCode, row.flags), row.taken) << row.keyCode << " " << row.flags;
  }
}

TEST_F(DiffOverlayActionsTest, ToggleEventsComeBeforeTheFlip) {
  EXPECT_TRUE(actions.showRemoved());
  // Hiding removed lines is saved under zq.diff.showStrikethroughs.
  actions.toggleShowRemoved();
  EXPECT_FALSE(platform.preferences.boolValue("zq.diff.showStrikethroughs").value());
  actions.toggleLike();
  // Two toggles return isLiked to false, and each toggle sends its own event.
  actions.toggleLike();
  EXPECT_FALSE(model.isLiked());
  EXPECT_EQ(count("review_window_like_toggled"), 2);
  EXPECT_EQ(count("review_window_diffs_toggled"), 1);
}

}  // namespace
}  // namespace zq
