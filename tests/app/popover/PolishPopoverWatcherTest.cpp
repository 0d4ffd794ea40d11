/*
 * Tests the popover watcher's decision to show or hide the bar, using the PopoverFixture's fake
 * accessibility field, mouse monitor, screens, keyboard synth and pasteboard on the manual
 * scheduler. A typical test selects a range, records a press and release with drag, and runs
 * ticks; after a drag of at least six points the bar shows on the second tick. Other tests cover
 * what keeps the bar away or dismisses it, and the log lines and events sent. They also check when
 * the clipboard copy fallback is used, that idle ticks read nothing, and the order of anchor
 * sources.
 */
#include <QWidget>

#include "tests/app/popover/PopoverFixture.h"
#include "tests/support/StdoutCapture.h"

namespace zq::popovertest {
namespace {

using testsupport::StdoutCapture;

const QString kSentence = QStringLiteral("The quick brown fox jumps over the lazy dog.");

class Watcher : public ::testing::Test, public PopoverFixture {};

TEST_F(Watcher, ADragReleaseShowsTheBarBelowTheMouseUpPointOnTheSecondTick) {
  start();
  // Two idle ticks come first, so the selection appears only after the watcher is running.
  ticks(2);
  select(kSentence, {4, 15});
  drag({200, 300}, {320, 300});
  StdoutCapture out;
  ticks(1);
  EXPECT_FALSE(shown()) << "the first sighting of a selection only starts its stability";
  ticks(1);
  ASSERT_TRUE(shown());
  // The expected frame is placed from the mouse-up point of the drag.
  EXPECT_EQ(windowFrame(), expectedFrame({320, 300}));
  EXPECT_EQ(eventNames(), QStringList{"polish_writing_popup_shown"});
  const QStringList lines = out.lines();
  EXPECT_TRUE(lines.contains("[ZQ-Mac][PolishPopover] drag-mouseup detected hasLocation=1"));
  EXPECT_TRUE(lines.contains("[ZQ-Mac][PolishPopover] pending ax-selection-first-seen delayMs=0"));
  EXPECT_TRUE(lines.contains("[ZQ-Mac][PolishPopover] anchor source=mouseup"));
  EXPECT_FALSE(out.text().contains("quick")) << "selected text never reaches the log";
  // The bar is raised to level 101 and bypasses the window manager.
  EXPECT_EQ(panels.styleOf(*manager->presenter().window()).level, 101);
  EXPECT_TRUE(panels.styleOf(*manager->presenter().window()).bypassesWindowManager);
  // Later ticks with the same selection leave it alone: no second show event.
  ticks(5);
  EXPECT_TRUE(shown());
  EXPECT_EQ(eventNames(), QStringList{"polish_writing_popup_shown"});
}

TEST_F(Watcher, OnlyADragOfAtLeastSixPointsArmsTheButton) {
  struct Row {
    const char* name;
    double distance;  // between press and release
    bool shows;
  };
  // The threshold is inclusive: 6.0 points shows the bar while 5.9 does not.
  const Row rows[] = {{"click", 0, false}, {"short drag", 5.9, false}, {"exactly six", 6.0, true}, {"drag", 80, true}};
  for (const Row& row : rows) {
    PopoverFixture f;
    f.start();
    f.ticks(1);
    f.select(kSentence, {4, 15});
    f.drag({200, 300}, {200 + row.distance, 300});
    f.ticks(3);
    EXPECT_EQ(f.shown(), row.shows) << row.name;
  }
}

TEST_F(Watcher, ADoubleClickOrAKeyboardSelectionShowsNothing) {
  start();
  ticks(1);
  select(kSentence, {4, 5});
  drag({200, 300}, {200, 300});
  // A double-click is two drags 0 and 1 points long, both under six.
  drag({200, 300}, {201, 300});
  ticks(3);
  EXPECT_FALSE(shown());
  // Shift+arrows: keys only, no button.
  select(kSentence, {4, 12});
  // Input with no press or release, so nothing arms the button.
  monitor.recordInput();
  ticks(3);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(events.empty());
}

TEST_F(Watcher, ADragSampledWhileHeldCountsItsLargestDistance) {
  start();
  select(kSentence, {4, 15});
  monitor.recordPress({200, 300});
  screens.setCursorTopLeft({260, 300});
  ticks(1);  // held: sampled 60 points away
  screens.setCursorTopLeft({202, 300});
  monitor.recordRelease({202, 300});  // back near the start at the release
  ticks(3);
  // The largest sampled distance, 60, counts, even though the release ends only 2 points from the
  // press.
  EXPECT_TRUE(shown());
}

TEST_F(Watcher, APressFirstSeenAtTheOriginRecordsNoStartAndCannotArm) {
  start();
  select(kSentence, {4, 15});
  // (0, 0) of the placement space is the bottom-left corner of the main screen.
  const QPointF origin = screens.toTopLeft(QPointF(0, 0));
  drag(origin, {300, 300});
  ticks(3);
  EXPECT_FALSE(shown());
}

TEST_F(Watcher, ATriggerNotBoundWithinItsLifeClearsBeforeBindWithoutADismissal) {
  // Minimal: a fresh selection needs 1.0 s of stability, the trigger lives 0.8 s.
  platform.preferences.setString(PolishPopoverSettings::kFrequencyKey, QStringLiteral("minimal"));
  start();
  ticks(1);
  // Kept as it stands: three copies of the 44-character sentence give 132 characters, from which
  // 100 are selected.
  select(kSentence.repeated(3), {0, 100});
  drag({200, 300}, {320, 300});
  StdoutCapture out;
  // Twelve ticks are more than the trigger lives and less than Minimal's stability, so the trigger
  // lapses before binding.
  ticks(12);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(out.lines().contains("[ZQ-Mac][PolishPopover] pending cleared reason=timeout-before-bind"));
  EXPECT_TRUE(events.empty());
}

TEST_F(Watcher, MinimalWantsAHundredUnitsAStableSelectionAndTenSecondsBetweenShows) {
  struct Row {
    int length;
    bool shows;
  };
  // 99 units are one short of Minimal's hundred; 100 shows the bar.
  for (const Row row : {Row{99, false}, Row{100, true}}) {
    PopoverFixture f;
    f.platform.preferences.setString(PolishPopoverSettings::kFrequencyKey, QStringLiteral("minimal"));
    f.start();
    // The same range selected for a while, then selected again by a drag.
    f.select(kSentence.repeated(3), {0, row.length});
    f.ticks(12);
    f.drag({200, 300}, {320, 300});
    f.ticks(2);
    EXPECT_EQ(f.shown(), row.shows) << row.length;
  }
  // Spacing: dismissed and dragged again at once, it stays away for 10 s.
  PopoverFixture f;
  f.platform.preferences.setString(PolishPopoverSettings::kFrequencyKey, QStringLiteral("minimal"));
  f.start();
  f.select(kSentence.repeated(3), {0, 100});
  f.ticks(12);
  f.drag({200, 300}, {320, 300});
  f.ticks(2);
  ASSERT_TRUE(f.shown());
  // Closing right after the show starts the spacing, so the next drag falls within the 10 s.
  f.manager->presenter().handleClosePressed();
  f.drag({200, 300}, {330, 300});
  f.ticks(5);
  EXPECT_FALSE(f.shown()) << "within 10 s of the last show";
}

TEST_F(Watcher, AWhitespaceSelectionDismissesAsEmpty) {
  start();
  // Five characters from index 3, which are spaces and a newline, so the trimmed selection is
  // empty.
  select(QStringLiteral("one  \n  two"), {3, 5});
  drag({200, 300}, {320, 300});
  StdoutCapture out;
  ticks(3);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(out.lines().contains("[ZQ-Mac][PolishPopover] pending cleared reason=empty-selection"));
}

TEST_F(Watcher, ADismissedSelectionStaysAwayUntilANewDrag) {
  start();
  select(kSentence, {4, 15});
  drag({200, 300}, {320, 300});
  ticks(2);
  ASSERT_TRUE(shown());
  manager->presenter().handleClosePressed();
  EXPECT_FALSE(shown());
  ticks(10);
  EXPECT_FALSE(shown());
  drag({200, 300}, {330, 310});
  ticks(2);
  EXPECT_TRUE(shown()) << "a new drag over the same selection brings it back";
  EXPECT_EQ(windowFrame(), expectedFrame({330, 310})) << "at the new mouse-up point, not the old place";
}

TEST_F(Watcher, AChangedSelectionDismissesAndGatesHideTheBarAtTheNextTick) {
  struct Row {
    const char* reason;
    std::function<void(PopoverFixture&)> act;
    bool sendsDismissed;
  };
  // Each row turns on one gate. frequency-never and snoozed dismiss without an event; every other
  // row sends dismissed with its reason.
  const std::vector<Row> rows = {
      {"selection-changing",
       [](PopoverFixture& f) {
         f.select(kSentence, {0, 9});
       },
       true},
      {"frequency-never",
       [](PopoverFixture& f) {
         f.platform.preferences.setString(PolishPopoverSettings::kFrequencyKey, QStringLiteral("never"));
       },
       false},
      {"snoozed",
       [](PopoverFixture& f) {
         PolishPopoverSettings::storeSnooze(PolishPopoverSnoozeOption::oneHour, f.platform.scheduler.wallNow(),
                                            f.platform.preferences);
       },
       false},
      {"rewrite-in-progress", [](PopoverFixture& f) { f.rewriteInProgress = true; }, true},
      {"review-window-open", [](PopoverFixture& f) { f.reviewVisible = true; }, true},
      {"hostile-host", [](PopoverFixture& f) { f.hostileCapture = true; }, true},
      {"onboarding", [](PopoverFixture& f) { f.onboardingActive = true; }, true},
      {"frontmost-self", [](PopoverFixture& f) { f.workspace.bringToFront(1); }, true},
  };
  for (const Row& row : rows) {
    PopoverFixture f;
    f.start();
    f.select(kSentence, {4, 15});
    f.drag({200, 300}, {320, 300});
    f.ticks(2);
    ASSERT_TRUE(f.shown()) << row.reason;
    f.ticks(10);  // past the first second after the show
    f.events.clear();
    row.act(f);
    StdoutCapture out;
    // Recorded input makes the next tick read the field again, since idle ticks do no reads.
    f.monitor.recordInput();
    f.ticks(1);
    EXPECT_FALSE(f.shown()) << row.reason;
    EXPECT_TRUE(out.lines().contains(QStringLiteral("[ZQ-Mac][PolishPopover] dismiss reason=") + row.reason))
        << row.reason;
    EXPECT_EQ(f.eventNames(), row.sendsDismissed ? QStringList{"polish_writing_popup_dismissed"} : QStringList{})
        << row.reason;
    if (row.sendsDismissed) EXPECT_EQ(f.events.front().properties.value("reason"), row.reason);
  }
}

TEST_F(Watcher, LostSelectionKeepsTheBarOnStickyHostsAndForASecondAfterAShow) {
  struct Row {
    const char* name;
    QString frontmost;
    int ticksAfterShow;
    bool stays;
  };
  // An editor loses the bar on a lost selection once the first second after the show has passed.
  // The two other identifiers keep it even 10 ticks later.
  const Row rows[] = {{"editor, at once", "org.example.Editor", 0, true},
                      {"editor, later", "org.example.Editor", 10, false},
                      {"chrome, later", "com.google.Chrome", 10, true},
                      {"slack on Linux, later", "com.slack.Slack", 10, true}};
  for (const Row& row : rows) {
    PopoverFixture f;
    f.workspace.addApplication({kEditorPid, row.frontmost, QStringLiteral("Host"), {}});
    // Pid 1 is the one the frontmost-self row brings forward; the editor is then put in front of
    // it.
    f.workspace.bringToFront(1);
    f.workspace.bringToFront(kEditorPid);
    f.start();
    f.select(kSentence, {4, 15});
    f.drag({200, 300}, {320, 300});
    f.ticks(2);
    ASSERT_TRUE(f.shown()) << row.name;
    f.ticks(row.ticksAfterShow);
    // With no exposed range and a group role, the field no longer reports the selection.
    f.field->setExposesRange(false);
    f.field->setAttribute(ax::Attribute::Role, QStringLiteral("AXGroup"));
    f.monitor.recordInput();
    f.ticks(1);
    EXPECT_EQ(f.shown(), row.stays) << row.name;
  }
}

TEST_F(Watcher, SnoozeClearedFromTheMenuLetsTheButtonBack) {
  start();
  PolishPopoverSettings::storeSnooze(PolishPopoverSnoozeOption::oneWeek, platform.scheduler.wallNow(),
                                     platform.preferences);
  select(kSentence, {4, 15});
  drag({200, 300}, {320, 300});
  ticks(3);
  EXPECT_FALSE(shown());
  // clearSnooze removes the stored option, so the next drag can show the bar.
  manager->clearSnooze();
  EXPECT_FALSE(platform.preferences.contains(PolishPopoverSettings::kSnoozeOptionKey));
  drag({200, 300}, {320, 300});
  ticks(2);
  EXPECT_TRUE(shown());
}

TEST_F(Watcher, TheClipboardIsAskedOnlyWhenTheAccessibilityCaptureFindsNothing) {
  // The field reports a caret, no selection; a copy gives text.
  start();
  // A caret at index 7 with length 0, so the accessibility capture finds no text.
  select(kSentence, {7, 0});
  platform::Pasteboard::Contents copied;
  copied.formats.append({QStringLiteral("text/plain"), QByteArrayLiteral("copied words")});
  keys.setCopyContents(copied);
  // The pasteboard holds other text that must still be there after the copy.
  pasteboard.setString(QStringLiteral("the person's clipboard"));
  drag({200, 300}, {320, 300});
  ticks(4);
  EXPECT_TRUE(shown());
  EXPECT_GE(keys.copyRequests(), 1);
  // The copy fallback found text, yet the pasteboard's earlier string is back.
  EXPECT_EQ(pasteboard.string(), QStringLiteral("the person's clipboard"));
}

TEST_F(Watcher, TicksDuringACopyWaitAndOneCopyChordIsSent) {
  start();
  select(kSentence, {7, 0});
  keys.setCopyDelay(Millis(250));  // the host copies late: several timer firings come meanwhile
  platform::Pasteboard::Contents copied;
  copied.formats.append({QStringLiteral("text/plain"), QByteArrayLiteral("copied words")});
  keys.setCopyContents(copied);
  pasteboard.setString(QStringLiteral("the person's clipboard"));
  drag({200, 300}, {320, 300});
  ticks(1);
  EXPECT_EQ(keys.copyRequests(), 1) << "firings during the copy found a tick in flight";
  EXPECT_EQ(pasteboard.string(), QStringLiteral("the person's clipboard"));
}

TEST_F(Watcher, NoCopyChordGoesToATerminal) {
  for (auto chords :
       {platform::KeyboardSynth::FrontChords::terminal, platform::KeyboardSynth::FrontChords::terminalWithoutCopy}) {
    PopoverFixture f;
    // For both terminal chord sets no copy chord is sent, so the pending selection expires as
    // timeout-too-short.
    f.keys.setFrontChords(chords);
    f.start();
    f.select(kSentence, {7, 0});
    f.drag({200, 300}, {320, 300});
    StdoutCapture out;
    f.ticks(12);
    EXPECT_EQ(f.keys.copyRequests(), 0);
    EXPECT_TRUE(f.keys.events().isEmpty());
    EXPECT_FALSE(f.shown());
    EXPECT_TRUE(out.lines().contains("[ZQ-Mac][PolishPopover] pending cleared reason=timeout-too-short"));
  }
}

TEST_F(Watcher, IdleTicksAskTheApplicationNothing) {
  start();
  select(kSentence, {4, 15});
  ticks(2);
  const int afterFirstLook = manager->accessibilityReads();
  EXPECT_GT(afterFirstLook, 0);
  ticks(100);  // ten seconds of nothing
  EXPECT_EQ(manager->accessibilityReads(), afterFirstLook);
  // A key anywhere: the next tick reads again, and sees the new selection.
  select(kSentence, {0, 3});
  monitor.recordInput();
  ticks(1);
  EXPECT_GT(manager->accessibilityReads(), afterFirstLook);
  // The signature is the selected text followed by its location and length.
  EXPECT_EQ(manager->state().stableSelectionSignature, QStringLiteral("The|0|3"));
}

TEST_F(Watcher, AnchorComesFromBoundsAfterRetriesThenFromThePointer) {
  start();
  select(kSentence, {4, 15});
  ticks(1);
  PolishPopoverState& state = manager->mutableState();
  // Starts resolveAnchor as a coroutine and steps the scheduler 1 ms at a time until the result
  // arrives; it returns that result and the scheduler time it took.
  auto anchor = [this](ax::ElementRef element, int64_t length) {
    std::optional<std::pair<QPointF, PolishPopoverAnchorSource>> result;
    auto task = [](PolishPopoverManager* m, ax::ElementRef e, int64_t n,
                   std::optional<std::pair<QPointF, PolishPopoverAnchorSource>>* out) -> QCoro::Task<void> {
      *out = co_await m->resolveAnchor(4, n, e);
    };
    task(manager.get(), element, length, &result);
    const Millis began = platform.scheduler.now();
    while (!result) platform.scheduler.advance(Millis(1));
    return std::pair{*result, platform.scheduler.now() - began};
  };
  // Locked wins, then the trigger's mouse-up, then the last mouse-up.
  state.lockedAnchorPoint = QPointF(10, 20);
  EXPECT_EQ(anchor(field, 15).first.second, PolishPopoverAnchorSource::locked);
  state.lockedAnchorPoint.reset();
  state.lastMouseUpLocation = QPointF(30, 40);
  EXPECT_EQ(anchor(field, 15).first, std::pair(QPointF(30, 40), PolishPopoverAnchorSource::mouseup));
  state.lastMouseUpLocation.reset();
  // Bounds: the bottom centre of the range's rectangle, in the placement space.
  const auto [bounds, boundsTime] = anchor(field, 15);
  EXPECT_EQ(bounds.second, PolishPopoverAnchorSource::axBounds);
  // With a field at (100, 100), 8 points a character and a 16-point line, the range 4..19 has x =
  // 100 + 32 + 60 = 192 and y = 116 in top-left space.
  EXPECT_EQ(bounds.first, screens.fromTopLeft(QPointF(100 + 4 * 8 + 15 * 8 / 2.0, 100 + 16)));
  EXPECT_EQ(boundsTime, Millis(0));
  // No bounds: 210 ms of pauses, then the pointer.
  auto plain = FakeAxElement::make(QStringLiteral("AXGroup"), kEditorPid);
  screens.setCursorTopLeft({500, 400});
  const auto [pointer, pointerTime] = anchor(plain, 15);
  EXPECT_EQ(pointer.second, PolishPopoverAnchorSource::mouseNow);
  // 210 ms of retries pass before the pointer position is used.
  EXPECT_EQ(pointerTime, Millis(210));
  screens.setMouseLocation(QPointF(0, 0));
  // With the mouse location set to (0, 0) and a length of 0, no anchor source is found.
  EXPECT_EQ(anchor(plain, 0).first.second, PolishPopoverAnchorSource::none);
}

}  // namespace
}  // namespace zq::popovertest
