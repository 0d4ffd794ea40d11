/*
 * Checks the review window that showDiffOverlay builds from a DiffOverlayUpdate. The update()
 * helper fills in text and status and wires callbacks that record what the engine forwards.
 * notificationsPosted collects the practice notifications in the order they are posted. The window
 * is created at once, but it is mapped and framed only when the scheduler's pending work runs. The
 * tests cover that deferred step, dropping stale updates by request id and sequence, queued apply,
 * the order of close and apply completion, notifications, hooks that run on a later turn, screen
 * choice, move logging, the placement trace file, the placeholder view, and growth that keeps the
 * top edge.
 */
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "app/rewrite/ReviewPlaceholderView.h"
#include "app/tooltips/HoverTooltipManager.h"
#include "tests/app/rewrite/OverlayFixture.h"
#include "tests/support/StdoutCapture.h"

using zq::DiffOverlayViewModel;
using zq::OverlayEngine;
using zq::testsupport::StdoutCapture;

namespace {

class ReviewWindowTest : public zq::testsupport::OverlayFixture {
 protected:
  // A loading update leaves the rewritten text empty.
  OverlayEngine::DiffOverlayUpdate update(std::optional<int> request, std::optional<int> sequence, QString phase,
                                          bool loading, std::optional<QString> status = std::nullopt,
                                          bool retryable = false) {
    OverlayEngine::DiffOverlayUpdate u;
    u.original = QStringLiteral("helo world");
    u.rewritten = loading ? QString() : QStringLiteral("Hello, world.");
    u.title = QStringLiteral("Polish");
    u.statusMessage = status;
    u.isRetryableStatus = retryable;
    u.requestId = request;
    u.phase = phase;
    u.sequence = sequence;
    u.isContentLoading = loading;
    // The completion is kept rather than called. The test can then finish the apply later with
    // success or failure and watch what the engine does first.
    u.onApply = [this](const QString& text, bool, DiffOverlayViewModel::ApplyCompletion done) {
      appliedText = text;
      pendingCompletion = std::move(done);
    };
    // This records whether the window still existed when the controller's close callback ran.
    u.onClose = [this] {
      ++closeCount;
      windowOpenAtClose = engine->diffWindow() != nullptr;
    };
    u.onRefresh = [this] { ++refreshCount; };
    return u;
  }
  // Each observed name is appended to posted as it arrives, so tests compare the exact order. The
  // tokens are held in the fixture for the whole test.
  QStringList notificationsPosted() {
    QStringList names;
    for (const QString& name : {OverlayEngine::kPracticeOverlayWillShow, OverlayEngine::kPracticeReviewDidAppear,
                                OverlayEngine::kPracticeOverlayDidHide, OverlayEngine::kPracticeReviewDidDisappear}) {
      tokens.push_back(platform.notifications.addObserver(name, [this, name](const auto&) { posted << name; }));
    }
    return names;
  }

  QString appliedText;
  DiffOverlayViewModel::ApplyCompletion pendingCompletion;
  int closeCount = 0;
  // Starts true, so a test that expects false also fails when onClose never ran.
  bool windowOpenAtClose = true;
  int refreshCount = 0;
  QStringList posted;
  std::vector<zq::platform::NotificationCenter::Token> tokens;
};

TEST_F(ReviewWindowTest, OpensCentredOnThePointerScreenAndMapsOnlyAtItsFinalFrame) {
  StdoutCapture out;
  engine->showDiffOverlay(update(1, 1, "loading", true));
  ASSERT_TRUE(engine->diffWindow());
  // Before runPending the window exists but is not front: it is mapped only by the deferred step.
  EXPECT_FALSE(panels.isFront(engine->diffWindow())) << "no compositing: not mapped before the deferred step";
  platform.scheduler.runPending();
  EXPECT_TRUE(panels.isFront(engine->diffWindow()));
  const QStringList lines = out.lines();
  EXPECT_TRUE(lines.contains("[ZQ-Mac][Overlay] diff=front level=24 behavior=258 frontApp=org.example.Editor"))
      << lines.join('\n').toStdString();
  // Exactly one open line is expected for one window.
  ASSERT_TRUE(lines.filter("[ZQ-Mac][ReviewWindow] event=open id=").size() == 1);
  // 480 wide, centred in the visible frame (1440 x 875 above a 25-point top panel).
  const QRect frame = engine->diffWindow()->geometry();
  EXPECT_EQ(frame.width(), 480);
  // Centred in the 1440-wide visible frame, the left edge is 480. QRect::center uses right = left
  // + width - 1, so (480 + 959) / 2 = 719.
  EXPECT_EQ(frame.center().x(), 719);
  EXPECT_EQ(zq::platform::Panels::styleOf(*engine->diffWindow()).level, 24);
  EXPECT_TRUE(zq::platform::Panels::styleOf(*engine->diffWindow()).movableByBackground);
}

TEST_F(ReviewWindowTest, WithCompositingItIsAlsoMappedOnlyAtItsFinalFrameAndOpaque) {
  panels.compositing = true;
  engine->showDiffOverlay(update(1, 1, "loading", true));
  QWidget* window = engine->diffWindow();
  EXPECT_FALSE(panels.isFront(window)) << "a window manager never sees it at its provisional frame";
  platform.scheduler.runPending();
  EXPECT_TRUE(panels.isFront(window));
  // With compositing the window is still held back until the deferred step, and it ends fully
  // opaque.
  EXPECT_EQ(panels.alpha(window), 1);
  // The final frame is set before the window is ordered front, and never changed after.
  const QStringList calls = panels.callsFor("reviewWindow");
  const qsizetype front = calls.indexOf("front reviewWindow");
  // ASSERT_GT guarantees that "front" was found and that a call before it exists to inspect.
  ASSERT_GT(front, 0);
  EXPECT_TRUE(calls.at(front - 1).startsWith("alpha") || calls.at(front - 1).startsWith("frame"))
      << calls.join(", ").toStdString();
  EXPECT_TRUE(calls.mid(front).filter("frame ").isEmpty()) << calls.join(", ").toStdString();
}

// The cases pin the staleness rule. For the same request, an update whose sequence is not above
// the last applied one is skipped with a skip-stale line. A missing request id, a missing
// sequence, or a different request is never stale. A loading update over a retryable status of the
// same request is dropped without a log line, even with a higher sequence, and the next result is
// still applied.
TEST_F(ReviewWindowTest, UpdateSequences) {
  struct Step {
    std::optional<int> request;
    std::optional<int> sequence;
    const char* phase;
    bool loading;
    bool retryable;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* expectedPhase;
    const char* expectedLog;  // a line that must appear, or null
  };
  const Case cases[] = {
      {"loading then result", {{1, 1, "loading", true, false}, {1, 2, "review", false, false}}, "review", nullptr},
      {"reversed: the late loading call is stale",
       {{1, 2, "review", false, false}, {1, 1, "loading", true, false}},
       "review",
       "[ZQ-Mac][Overlay] diff=skip-stale request=1 phase=loading seq=1 loading=1"},
      {"same sequence is stale",
       {{1, 2, "review", false, false}, {1, 2, "retryable", false, true}},
       "review",
       "[ZQ-Mac][Overlay] diff=skip-stale request=1 phase=retryable seq=2 loading=0"},
      {"no request id is never stale",
       {{1, 2, "review", false, false}, {std::nullopt, 1, "x", false, false}},
       "x",
       nullptr},
      {"no sequence is never stale",
       {{1, 2, "review", false, false}, {1, std::nullopt, "y", false, false}},
       "y",
       nullptr},
      {"another request is never stale",
       {{1, 5, "review", false, false}, {2, 1, "loading", true, false}},
       "loading",
       nullptr},
      {"loading over a retryable status of the same request is dropped silently",
       {{1, 2, "retryable", false, true}, {1, 3, "loading", true, false}},
       "retryable",
       nullptr},
      {"a result after the dropped loading call is applied",
       {{1, 2, "retryable", false, true}, {1, 3, "loading", true, false}, {1, 4, "review", false, false}},
       "review",
       nullptr},
  };
  for (const Case& c : cases) {
    StdoutCapture out;
    for (const Step& s : c.steps) {
      engine->showDiffOverlay(update(s.request, s.sequence, s.phase, s.loading,
                                     s.retryable ? std::optional<QString>(QStringLiteral("Try again")) : std::nullopt,
                                     s.retryable));
      // runPending after each step lets the deferred front step run before the next update.
      platform.scheduler.runPending();
    }
    const QStringList lines = out.lines();
    ASSERT_TRUE(engine->diffViewModel()) << c.name;
    EXPECT_EQ(engine->diffViewModel()->phase(), c.expectedPhase) << c.name;
    // Exactly one front line and one open line show that later updates reuse the window.
    EXPECT_EQ(lines.filter("diff=front").size(), 1) << c.name << ": updated in place";
    EXPECT_EQ(lines.filter("event=open").size(), 1) << c.name;
    if (c.expectedLog) {
      EXPECT_TRUE(lines.contains(c.expectedLog)) << c.name << "\n" << lines.join('\n').toStdString();
    } else {
      EXPECT_TRUE(lines.filter("skip-stale").isEmpty()) << c.name;
    }
    // Closing resets the engine so that each case starts without a window.
    engine->closeDiff();
  }
}

TEST_F(ReviewWindowTest, QueuedApplySurvivesTheUpdateThatEndsLoadingAndNoOther) {
  engine->showDiffOverlay(update(1, 1, "loading", true));
  engine->diffViewModel()->setApplyQueued(true);
  engine->showDiffOverlay(update(1, 2, "review", false));
  // An apply queued during loading survives the update that ends loading. The following update
  // (sequence 3) clears it.
  EXPECT_TRUE(engine->diffViewModel()->applyQueued());
  EXPECT_FALSE(engine->diffViewModel()->isContentLoading());
  engine->showDiffOverlay(update(1, 3, "review", false));
  EXPECT_FALSE(engine->diffViewModel()->applyQueued());
}

TEST_F(ReviewWindowTest, ApplySuccessClosesBeforeTheContentLearnsOfIt) {
  notificationsPosted();
  engine->showDiffOverlay(update(1, 2, "review", false));
  platform.scheduler.runPending();
  // A non-loading review posts will-show and then did-appear.
  EXPECT_EQ(posted, QStringList({OverlayEngine::kPracticeOverlayWillShow, OverlayEngine::kPracticeReviewDidAppear}));
  posted.clear();

  bool windowOpenWhenToldOfFailure = false;
  // The engine's onApply calls the update's onApply, which stores the completion the engine passed
  // in. Calling pendingCompletion therefore drives the engine's completion path, which then
  // reaches this lambda.
  engine->diffViewModel()->onApply()(QStringLiteral("Hello"), false, [&](bool success) {
    windowOpenWhenToldOfFailure = !success && engine->diffWindow() != nullptr;
  });
  EXPECT_EQ(appliedText, "Hello");
  // On failure the window must still be open when the content is told.
  pendingCompletion(false);
  EXPECT_TRUE(windowOpenWhenToldOfFailure) << "a failed apply leaves the window open";

  bool closedBeforeSuccess = false;
  engine->diffViewModel()->onApply()(QStringLiteral("Hello"), false,
                                     [&](bool success) { closedBeforeSuccess = success && !engine->diffWindow(); });
  StdoutCapture out;
  // On success the window is closed, one close line is logged, and did-hide and did-disappear are
  // posted before the content learns of the success.
  pendingCompletion(true);
  EXPECT_TRUE(closedBeforeSuccess);
  EXPECT_EQ(out.lines().filter("[ZQ-Mac][ReviewWindow] event=close id=").size(), 1);
  EXPECT_EQ(posted, QStringList({OverlayEngine::kPracticeOverlayDidHide, OverlayEngine::kPracticeReviewDidDisappear}));

  posted.clear();
  StdoutCapture second;
  // The window is already closed, so a second close posts and logs nothing.
  engine->closeDiff();
  EXPECT_TRUE(posted.isEmpty()) << "a second close posts nothing";
  EXPECT_TRUE(second.lines().filter("event=close").isEmpty());
}

TEST_F(ReviewWindowTest, CloseCallbackClosesFirstThenTellsTheController) {
  engine->showDiffOverlay(update(1, 1, "loading", true));
  // onRefresh is passed straight through to the update's callback.
  engine->diffViewModel()->onRefresh()();
  EXPECT_EQ(refreshCount, 1);
  auto close = engine->diffViewModel()->onClose();
  close();
  EXPECT_EQ(closeCount, 1);
  // The engine closes the window before it calls the controller's onClose.
  EXPECT_FALSE(windowOpenAtClose) << "the controller's callback sees the window already closed";
}

TEST_F(ReviewWindowTest, PracticeNotificationsOnlyForAReviewThatIsNotLoadingEvenWhenStale) {
  notificationsPosted();
  // Loading updates post nothing.
  engine->showDiffOverlay(update(1, 2, "loading", true));
  EXPECT_TRUE(posted.isEmpty());
  // Sequence 1 is below 2, so this update is stale, yet a non-loading review still posts both
  // notifications.
  engine->showDiffOverlay(update(1, 1, "review", false));  // stale
  EXPECT_EQ(posted, QStringList({OverlayEngine::kPracticeOverlayWillShow, OverlayEngine::kPracticeReviewDidAppear}));
}

TEST_F(ReviewWindowTest, ShellStepAndHoverHelpRunOnALaterTurn) {
  int shellSteps = 0;
  int hoverHides = 0;
  engine->setReviewWindowPresentedHook([&] { ++shellSteps; });
  engine->setHideHoverHelpHook([&] { ++hoverHides; });
  engine->showDiffOverlay(update(1, 1, "loading", true));
  // The presented hook does not run synchronously; it runs only once pending work runs.
  EXPECT_EQ(shellSteps, 0);
  platform.scheduler.runPending();
  EXPECT_EQ(shellSteps, 1);
  // Sequence 0 is stale and still triggers the presented hook.
  engine->showDiffOverlay(update(1, 0, "loading", true));  // stale still runs the step
  platform.scheduler.runPending();
  EXPECT_EQ(shellSteps, 2);
  engine->closeDiff();
  platform.scheduler.runPending();
  // Closing schedules the hide-hover hook, which runs at least once.
  EXPECT_GE(hoverHides, 1);
}

TEST_F(ReviewWindowTest, ClosingTheReviewWindowHidesTheHoverBubbleThroughTheHook) {
  // A real HoverTooltipManager on the fixture's fakes, hidden through the engine's hook.
  zq::HoverTooltipManager hover({&platform.scheduler, &platform.notifications, &screens, &panels});
  engine->setHideHoverHelpHook([&hover] { hover.hide(); });
  engine->showDiffOverlay(update(1, 1, "review", false));
  hover.show(QStringLiteral("Copy rewritten text"), zq::HoverTooltipResolvedPlacement::below, std::nullopt,
             std::nullopt, QRectF(700, 500, 24, 24), nullptr);
  ASSERT_TRUE(hover.window());
  engine->closeDiff();
  // The bubble survives closeDiff itself and goes only when pending work runs.
  EXPECT_TRUE(hover.window()) << "on a later turn";
  platform.scheduler.runPending();
  EXPECT_FALSE(hover.window());
}

TEST_F(ReviewWindowTest, PointerOnASecondScreenOpensThereAndNoScreenGives200) {
  screens.addScreen(QStringLiteral("second"), QRect(1440, 0, 1920, 1080));
  screens.setCursorTopLeft(QPointF(2000, 500));
  engine->showDiffOverlay(update(1, 1, "loading", true));
  platform.scheduler.runPending();
  // The pointer at (2000, 500) is on the second screen, so the whole frame must lie inside it.
  EXPECT_TRUE(QRect(1440, 0, 1920, 1080).contains(engine->diffWindow()->geometry()));
  engine->closeDiff();

  screens.clear();
  engine->showDiffOverlay(update(2, 1, "loading", true));
  platform.scheduler.runPending();
  // With no screen the frame falls back to the origin (200, 200).
  EXPECT_EQ(engine->diffWindow()->geometry().topLeft(), QPoint(200, 200));
}

TEST_F(ReviewWindowTest, MovesAreLoggedForTheReviewWindowOnly) {
  engine->showDiffOverlay(update(1, 1, "loading", true));
  platform.scheduler.runPending();
  StdoutCapture out;
  engine->diffWindow()->move(engine->diffWindow()->pos() + QPoint(30, 0));
  // processEvents delivers the move, which is logged once.
  QCoreApplication::processEvents();
  EXPECT_EQ(out.lines().filter("[ZQ-Mac][ReviewWindow] event=move").size(), 1);
}

TEST_F(ReviewWindowTest, PlacementTraceWritesOneLinePerRecordWhenAFileIsNamed) {
  QTemporaryDir dir;
  // The trace path is read from the services when the engine is built, so makeEngine must build a
  // fresh engine after it is set.
  traceFile = dir.path() + "/trace.ndjson";
  makeEngine();
  engine->showDiffOverlay(update(1, 1, "loading", true));
  platform.scheduler.runPending();
  QFile file(traceFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> records = file.readAll().split('\n');
  // Three records, each ending with a line feed, split into four parts, the last one empty.
  ASSERT_EQ(records.size(), 4) << "three records, each ending in a line feed";
  EXPECT_TRUE(records.last().isEmpty());
  const QJsonObject last = QJsonDocument::fromJson(records[2]).object();
  // The third record is the deferred final-frame step, 480 wide.
  EXPECT_EQ(last["location"].toString(), "OverlayEngine:deferredFinalFrame");
  EXPECT_EQ(last["data"].toObject()["frameWidth"].toDouble(), 480);
  EXPECT_EQ(QJsonDocument::fromJson(records[0]).object()["data"].toObject()["fixedWidth"].toInt(), -1);
}

TEST_F(ReviewWindowTest, PlaceholderShowsTitleAndStatus) {
  engine->showDiffOverlay(update(1, 1, "loading", true));
  // makeReviewView is unset, so the engine uses its placeholder.
  auto* view = qobject_cast<zq::ReviewPlaceholderView*>(engine->diffWindow()->content());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->titleText(), "Polish");
  // The view pointer was taken once, so this checks that the status is updated in place on the
  // same view.
  engine->showDiffOverlay(update(1, 2, "retryable", false, QStringLiteral("You're offline."), true));
  EXPECT_EQ(view->statusText(), "You're offline.");
}

TEST_F(ReviewWindowTest, GrowsWithItsContentKeepingItsTopEdge) {
  engine->showDiffOverlay(update(1, 1, "loading", true));
  platform.scheduler.runPending();
  QApplication::processEvents();
  const QRect loading = engine->diffWindow()->geometry();
  // A status message several lines long: the window must show all of it, not squeeze it.
  const QString status = QStringLiteral("The rewrite service is busy right now. ").repeated(6);
  engine->showDiffOverlay(update(1, 2, "retryable", false, status, true));
  // Two passes, so events posted while the first pass ran are handled too.
  QApplication::processEvents();
  QApplication::processEvents();
  const QRect shown = engine->diffWindow()->geometry();
  QWidget* view = engine->diffWindow()->content();
  EXPECT_GT(shown.height(), loading.height());
  EXPECT_GE(shown.height(), view->sizeHint().height());
  // The window grows downward only: its top and width are unchanged, and its height covers the
  // size hint.
  EXPECT_EQ(shown.top(), loading.top());
  EXPECT_EQ(shown.width(), loading.width());
}

TEST_F(ReviewWindowTest, GrowsFromWhereWePlacedItNotFromWhereQtThinksItIsMeanwhile) {
  engine->showDiffOverlay(update(1, 1, "loading", true));
  platform.scheduler.runPending();
  QApplication::processEvents();
  const QRect placed = engine->diffWindow()->geometry();
  // While a window manager takes the window in, Qt can briefly report it in the corner.
  engine->diffWindow()->move(0, 0);
  const QString status = QStringLiteral("The rewrite service is busy right now. ").repeated(6);
  engine->showDiffOverlay(update(1, 2, "retryable", false, status, true));
  QApplication::processEvents();
  QApplication::processEvents();
  const QRect shown = engine->diffWindow()->geometry();
  EXPECT_GT(shown.height(), placed.height());
  // Growth must start from the origin the engine placed, not from the moved geometry.
  EXPECT_EQ(shown.topLeft(), placed.topLeft());
}

}  // namespace
