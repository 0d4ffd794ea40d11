/*
 * Tests VisualAnnotator against a fake accessibility tree and an overlay fixture whose scheduler
 * is stepped by hand, so every delay is exact. Each test starts from a native text field holding
 * "hello world" with its first five characters selected. It then asks for a highlight or a loader
 * and steps the clock to check when windows appear, retry and go, what stays open, and what
 * reaches stdout. The last test reaches the same drawing through AnnotatorHighlighter used as a
 * WrittenTextHighlighter.
 */
#include "app/rewrite/AnnotatorHighlighter.h"
#include "app/rewrite/HighlightView.h"
#include "app/rewrite/VisualAnnotator.h"
#include "platform/ax/Attribute.h"
#include "platform/testing/FakeAxElement.h"
#include "tests/app/rewrite/OverlayFixture.h"
#include "tests/support/StdoutCapture.h"

using zq::VisualAnnotator;
using zq::ax::Attribute;
using zq::ax::Error;
using zq::platform::Millis;
using zq::platform::testing::FakeAxTree;
using zq::testsupport::StdoutCapture;

namespace {

class AnnotatorTest : public zq::testsupport::OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    // The field's frame origin is (100, 200), which the geometry and log checks below expect as
    // the highlight's top-left corner.
    host = tree.installHost(FakeAxTree::HostProfile::NativeTextField, QStringLiteral("hello world"), {0, 5});
    host.text->setFrameOrigin(100, 200);
  }
  // Counts the bounds reads, and fails them until `ready` says otherwise.
  void boundsFailUntil(Millis ready) {
    host.text->setReadError(Attribute::BoundsForRange, Error::NoValue);
    // The reset runs on the same fake clock, so bounds reads succeed from `ready` milliseconds
    // after now; a `ready` of zero only takes effect once pending work runs.
    platform.scheduler.after(ready, [this] { host.text->setReadError(Attribute::BoundsForRange, Error::Success); });
  }
  FakeAxTree::Host host;
};

TEST_F(AnnotatorTest, CoversTheConvertedBoundsAndGoesAfterItsDuration) {
  VisualAnnotator::highlight(host.text, zq::ax::Range{0, 5}, 1.2, [] { return true; });
  ASSERT_EQ(engine->windows().size(), 1u);
  QWidget* window = engine->windows().front().get();
  // 5 characters of 8 points from x 100, one 16-point line at y 200 (top-left space).
  EXPECT_EQ(window->geometry(), QRect(100, 200, 40, 16));
  const zq::platform::PanelStyle style = zq::platform::Panels::styleOf(*window);
  EXPECT_TRUE(style.ignoresMouseEvents);
  EXPECT_EQ(style.level, 3);
  // The 1.2 s duration is 1200 ms: one millisecond short, the window is still there, and at
  // exactly 1200 it is gone.
  platform.scheduler.advance(Millis(1199));
  EXPECT_EQ(engine->windows().size(), 1u);
  platform.scheduler.advance(Millis(1));
  EXPECT_TRUE(engine->windows().empty());
}

TEST_F(AnnotatorTest, TriesAtZeroTwentySixtyAndHundredFortyMilliseconds) {
  struct Case {
    Millis ready;
    bool shown;
  };
  // The tries fall 20, 40 and 80 ms apart, so bounds ready by 140 ms still yield a window, while
  // at 141 every try fails.
  for (const Case c : {Case{Millis(0), true}, Case{Millis(20), true}, Case{Millis(60), true}, Case{Millis(140), true},
                       Case{Millis(141), false}}) {
    QList<Millis> tries;  // instants at which the guard was asked, once per instant
    boundsFailUntil(c.ready);
    // Runs a zero-delay reset now, so a `ready` of 0 lets the very first try succeed.
    platform.scheduler.runPending();
    const Millis start = platform.scheduler.now();
    VisualAnnotator::highlight(host.text, zq::ax::Range{0, 5}, 1.2, [&] {
      const Millis at = platform.scheduler.now() - start;
      // The guard may be asked more than once per try, so only new instants are recorded.
      if (tries.isEmpty() || tries.last() != at) tries << at;
      return true;
    });
    platform.scheduler.advance(Millis(1000));
    EXPECT_EQ(!engine->windows().empty(), c.shown) << c.ready.count();
    EXPECT_LE(tries.last(), Millis(140)) << c.ready.count();
    if (!c.shown) EXPECT_EQ(tries, QList<Millis>({Millis(0), Millis(20), Millis(60), Millis(140)}));
    engine->clearAll();
    // Lets the previous case's pending reset and the highlight's own clear fire before the next
    // case arms the failure again.
    platform.scheduler.advance(Millis(2000));
  }
}

TEST_F(AnnotatorTest, AGuardThatTurnsFalseDrawsNothingAndStopsRetrying) {
  int calls = 0;
  // The guard is true only on its first call; exactly two calls in 500 ms show that its false
  // answer ends the retries.
  VisualAnnotator::highlight(host.text, zq::ax::Range{0, 5}, 1.2, [&] { return ++calls < 2; });
  EXPECT_TRUE(engine->windows().empty());
  platform.scheduler.advance(Millis(500));
  EXPECT_EQ(calls, 2);

  // A caret only, no range given: four tries, nothing drawn, nothing logged.
  host.text->setSelection({3, 0});
  StdoutCapture out;
  int tries = 0;
  // No element and no range, with only a caret set, leave nothing to measure, so all four tries
  // run out quietly.
  VisualAnnotator::highlight(nullptr, std::nullopt, 1.2, [&] {
    ++tries;
    return true;
  });
  platform.scheduler.advance(Millis(500));
  EXPECT_EQ(tries, 4);
  EXPECT_TRUE(engine->windows().empty());
  EXPECT_TRUE(out.lines().isEmpty());
}

TEST_F(AnnotatorTest, ItsDelayedClearLeavesAReviewWindowOpenedAfterIt) {
  VisualAnnotator::highlight(host.text, zq::ax::Range{0, 5}, 1.2, [] { return true; });
  platform.scheduler.advance(Millis(500));
  zq::OverlayEngine::DiffOverlayUpdate update;
  update.title = QStringLiteral("Polish");
  update.requestId = 2;
  update.sequence = 1;
  update.phase = QStringLiteral("loading");
  update.isContentLoading = true;
  // Opened 500 ms into the highlight's 1.2 s life, so it is newer than the highlight.
  engine->showDiffOverlay(update);
  engine->showNoSelection(false, false, {}, {}, {});
  platform.scheduler.advance(Millis(800));  // 1.3 s after the highlight
  EXPECT_TRUE(engine->windows().empty()) << "the highlight went";
  EXPECT_TRUE(engine->diffWindow()) << "the newer review window stays";
  EXPECT_TRUE(engine->noSelectionWindow());

  // A highlight itself still starts from a clean slate.
  VisualAnnotator::highlight(host.text, zq::ax::Range{0, 5}, 1.2, [] { return true; });
  EXPECT_FALSE(engine->diffWindow());
  EXPECT_FALSE(engine->noSelectionWindow());
}

TEST_F(AnnotatorTest, LoaderHopsToTheMainQueueAndLogsWhatItRead) {
  StdoutCapture out;
  // The work is posted to the scheduler, so no loader exists until pending work runs.
  VisualAnnotator::showLoader();
  EXPECT_FALSE(engine->loaderWindow());
  platform.scheduler.runPending();
  ASSERT_TRUE(engine->loaderWindow());
  EXPECT_TRUE(
      out.lines().contains("[ZQ-Mac][VisualAnnotator] loader=show focused=1 range=1 "
                           "rect=x=100.0 y=200.0 w=40.0 h=16.0"));
  VisualAnnotator::hideLoader();
  platform.scheduler.runPending();
  EXPECT_FALSE(engine->loaderWindow());

  // With nothing focused, the log reports no element, range or rect, yet a loader is still shown.
  tree.setFocused(nullptr);
  StdoutCapture none;
  VisualAnnotator::showLoader();
  platform.scheduler.runPending();
  EXPECT_TRUE(none.lines().contains("[ZQ-Mac][VisualAnnotator] loader=show focused=0 range=0 rect=nil"));
  EXPECT_TRUE(engine->loaderWindow()) << "placed by the pointer";
}

}  // namespace

namespace {

TEST_F(AnnotatorTest, TheWritePathsHighlighterShowsThroughTheAnnotator) {
  zq::AnnotatorHighlighter highlighter;
  // Called through the base interface, so the check covers the override the write path reaches.
  zq::WrittenTextHighlighter& port = highlighter;
  port.highlight(host.text, zq::ax::Range{0, 5}, 1.2, [] { return true; });
  EXPECT_EQ(engine->windows().size(), 1u);
}

}  // namespace
