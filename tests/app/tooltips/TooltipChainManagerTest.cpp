/*
 * Drives TooltipChainManager through whole tours. A chain is a list of steps, each pointing at an
 * anchor that the manager looks up in the registry, retrying every 200 ms up to a limit before
 * skipping the step. A found step shows as a card through the real TooltipManager on fake screens
 * and panels. The fixture logs every newly visible card, usage event, chain line and completion,
 * each prefixed with the virtual time, so a test compares a whole run as one string list. Next and
 * Back close the card and show the neighbouring step after the step delay, and Close ends the
 * chain.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWidget>

#include "app/tooltips/TooltipAnchorModifier.h"
#include "app/tooltips/TooltipAnchorRegistry.h"
#include "app/tooltips/TooltipButton.h"
#include "app/tooltips/TooltipChainManager.h"
#include "app/tooltips/TooltipFlowContent.h"
#include "app/tooltips/TooltipManager.h"
#include "app/ui/IconButton.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/TestPlatform.h"
#include "tests/app/tooltips/TooltipTestContent.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshots.h"

namespace zq {
namespace {

using A = TooltipAnchorID;
using tooltiptest::turnLoop;
using Millis = platform::Millis;

// The real tooltip manager offscreen on virtual time, a registry, a window with controls to point
// at, and every chain line, usage event and completion recorded with the virtual time.
class TooltipChainManagerTest : public ::testing::Test {
 protected:
  TooltipChainManagerTest() {
    screens.addScreen("main", QRect(0, 0, 1280, 800));
    window.setGeometry(300, 200, 500, 400);
    window.show();
  }
  // Dismisses the card and lets queued deletions run while the fakes the card was built on still
  // exist.
  ~TooltipChainManagerTest() override {
    tooltips.dismiss();
    turnLoop();
  }

  // A control in the window registered as `id`.
  QWidget* control(A id, int slot = 0) {
    auto* widget = new QWidget(&window);
    // Slots sit 40 px apart, so the controls never overlap.
    widget->setGeometry(20, 20 + 40 * slot, 120, 24);
    widget->show();
    // The registry is passed explicitly, because this fixture installs no shared one.
    TooltipAnchorModifier::apply(*widget, id, &registry);
    return widget;
  }
  // One content whose pages, titled "Step 1", "Step 2", …, point at `anchors` in order.
  static TooltipContent tour(const QList<A>& anchors) {
    TooltipContent content;
    for (qsizetype i = 0; i < anchors.size(); ++i) {
      content.pages.append(TooltipPage{QUuid::createUuid(), QStringLiteral("Step %1").arg(i + 1),
                                       QStringLiteral("About step %1.").arg(i + 1), anchors[i]});
    }
    return content;
  }
  // An absent initialDelay leaves the manager's default, which the tests observe as 350 ms. The
  // completion only adds a line to the log.
  TooltipChainManager::Options options(std::optional<Millis> initialDelay = std::nullopt) {
    TooltipChainManager::Options o;
    o.name = QStringLiteral("Test Flow");
    o.initialDelay = initialDelay;
    o.completion = [this] { record(QStringLiteral("completion")); };
    return o;
  }
  void start(const QList<A>& anchors, TooltipChainManager::Options o) { chains.startChain({tour(anchors)}, o); }

  int now() const { return int(platform.scheduler.now().count()); }
  void record(const QString& what) { log << QStringLiteral("%1 %2").arg(now()).arg(what); }
  void advance(int ms) {
    platform.scheduler.advance(Millis(ms));
    // The loop turn lets queued Qt events, such as anchor registrations and card deletions, run
    // before the next check.
    turnLoop();
  }
  // "Step 2 2 / 3" while a tooltip shows, empty otherwise.
  QString shown() const {
    if (!tooltips.isPresented()) return {};
    const TooltipPopoverView* card = tooltips.popoverView();
    return card->titleLabel()->text() + QLatin1Char(' ') +
           TooltipPopoverView::counterText(card->content(), card->currentPageIndex());
  }
  // Records what shows now, if anything.
  void recordShown() {
    if (!shown().isEmpty()) record(QStringLiteral("shown ") + shown());
  }
  enum class Button { next, back, close };
  void press(Button button) {
    TooltipPopoverView* card = tooltips.popoverView();
    ASSERT_TRUE(card);
    // Next is the primary button, whose label becomes "Close" on the last step.
    QAbstractButton* target = button == Button::next   ? static_cast<QAbstractButton*>(card->primaryButton())
                              : button == Button::back ? static_cast<QAbstractButton*>(card->backButton())
                                                       : card->closeButton();
    QTest::mouseClick(target, Qt::LeftButton);
    turnLoop();
  }
  // Advances in `step` ms slices up to `total`, recording each newly shown tooltip.
  void run(int total, int step = 10) {
    // A card is logged at the end of the slice in which it appeared, so recorded times fall on the
    // next multiple of step. A card that closes and reopens with the same text inside one slice is
    // not logged again.
    QString last = shown();
    for (int t = 0; t < total; t += step) {
      advance(step);
      if (shown() != last && !shown().isEmpty()) recordShown();
      last = shown();
    }
  }

  platform::testing::TestPlatform platform;
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  TooltipManager tooltips{{&platform.scheduler, &platform.notifications, &screens, &panels}};
  TooltipAnchorRegistry registry;
  QStringList log;
  // Logs each usage event with its group property and host fields, writing "-" for absent ones,
  // and asserts that group is the only property. The second callback logs each chain line.
  TooltipChainManager chains{
      {&platform.scheduler, &screens, &tooltips, &registry,
       [this](const QString& event, const QMap<QString, QString>& properties,
              const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) {
         record(QStringLiteral("event %1 group=%2 host=%3 bundle=%4")
                    .arg(event, properties.value("group"), hostName.value_or("-"), hostBundleId.value_or("-")));
         EXPECT_EQ(properties.size(), 1);
       },
       [this](const QString& line) { record(line); }}};
  QWidget window;
};

// Timeline with the default delays: the first card appears at 350, and each Next at the end of a
// run is followed by the next card 50 ms later (400 to 450, 500 to 550). Next on the last step at
// 650 sends the completed event and then runs the completion, both at 650. Afterwards every
// per-chain record is empty.
TEST_F(TooltipChainManagerTest, ThreeStepWalkWithNextReportsTheEndOnce) {
  control(A::traitClear, 0);
  control(A::traitNatural, 1);
  control(A::traitConcise, 2);
  start({A::traitClear, A::traitNatural, A::traitConcise}, options());
  run(400);
  press(Button::next);
  EXPECT_EQ(shown(), "") << "the tooltip closes with the press";
  run(100);
  press(Button::next);
  run(100);
  EXPECT_EQ(tooltips.popoverView()->primaryButton()->text(), "Close") << "the last step has no next";
  EXPECT_EQ(tooltips.currentArrowEdge(), TooltipArrowEdge::trailing);
  press(Button::next);
  run(200);
  EXPECT_EQ(log,
            (QStringList{"350 shown Step 1 1 / 3", "450 shown Step 2 2 / 3", "550 shown Step 3 3 / 3",
                         "650 event tooltip_flow_completed group=Test Flow host=Zenquill bundle=-", "650 completion"}));
  EXPECT_FALSE(chains.activeChainID());
  EXPECT_TRUE(chains.chainNames().isEmpty());
  EXPECT_TRUE(chains.chainCompletions().isEmpty());
  EXPECT_TRUE(chains.chainFirstTooltipShown().isEmpty());
}

// With a zero initial delay, step 1 shows inside start. Closing step 2 logs the dismissal at index
// 1 and runs the completion without the completed event.
TEST_F(TooltipChainManagerTest, ClosingStepOneEndsTheChainWithoutTheEvent) {
  control(A::traitClear, 0);
  control(A::traitNatural, 1);
  control(A::traitConcise, 2);
  start({A::traitClear, A::traitNatural, A::traitConcise}, options(Millis(0)));
  recordShown();
  press(Button::next);
  run(50);
  press(Button::close);
  run(5000);
  EXPECT_EQ(
      log, (QStringList{"0 shown Step 1 1 / 3", "50 shown Step 2 2 / 3",
                        "50 [ZQ-Mac][TooltipChain] Tooltip dismissed at index 1, cancelling chain.", "50 completion"}));
  EXPECT_FALSE(chains.activeChainID());
}

// Back is disabled on step 0, so pressing it leaves step 1 showing. Later Backs show the previous
// step 50 ms after the press, the same delay Next uses, never the 350 ms initial delay.
// onFirstTooltipShown runs once for the chain.
TEST_F(TooltipChainManagerTest, BackDoesNothingOnStepZeroAndGoesBackWithoutTheInitialDelay) {
  control(A::traitClear, 0);
  control(A::traitNatural, 1);
  control(A::traitConcise, 2);
  int firstShown = 0;
  TooltipChainManager::Options o = options();
  o.onFirstTooltipShown = [&] { ++firstShown; };
  start({A::traitClear, A::traitNatural, A::traitConcise}, o);
  run(350);
  EXPECT_FALSE(tooltips.popoverView()->backButton()->isEnabled());
  press(Button::back);
  EXPECT_EQ(shown(), "Step 1 1 / 3");
  press(Button::next);
  run(50);
  press(Button::next);
  run(50);
  ASSERT_EQ(shown(), "Step 3 3 / 3");
  press(Button::back);
  EXPECT_EQ(shown(), "") << "Back closes the tooltip at once";
  run(50);
  press(Button::back);
  run(50);
  EXPECT_EQ(log, (QStringList{"350 shown Step 1 1 / 3", "400 shown Step 2 2 / 3", "450 shown Step 3 3 / 3",
                              "500 shown Step 2 2 / 3", "550 shown Step 1 1 / 3"}))
      << "no dismissal line, no initial delay on the way back";
  EXPECT_EQ(firstShown, 1) << "once per chain, even after Back to step 0";
  EXPECT_EQ(chains.activeChainID().has_value(), true);
}

TEST_F(TooltipChainManagerTest, UnfoundAnchorsAreRetriedUpToTheirLimitThenSkipped) {
  const struct {
    const char* name;
    int index;
    A anchor;
    int limit;
  } rows[] = {
      {"a trait row at index 0", 0, A::traitDetailed, 20},
      {"the status item at index 3", 3, A::menuBarStatusItem, 40},
  };
  // Each row puts found controls at every index before row.index, then an unfound anchor, then a
  // found traitPersuasive. Lookups run 200 ms apart, from retry 0 at t0 to retry limit at t0 +
  // limit * 200, and each one but the last schedules another. The step is then skipped and the
  // last step shows at once. The status item gets 40 retries and a trait row 20. The list has
  // index + 2 entries, so the card reads "Step n n / n" with n = index + 2.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QList<A> anchors;
    for (int i = 0; i < row.index; ++i) {
      const A id = A(int(A::traitClear) + i);
      control(id, i);
      anchors << id;
    }
    anchors << row.anchor << A::traitPersuasive;
    control(A::traitPersuasive, 5);
    int t0 = 0;
    if (row.index == 0) {
      log.clear();
      t0 = now();
      start(anchors, options(Millis(0)));
    } else {
      start(anchors, options(Millis(0)));
      for (int i = 0; i + 1 < row.index; ++i) {
        press(Button::next);
        run(50);
      }
      press(Button::next);
      log.clear();
      // The last Next closes the card, and the lookup for row.index starts 50 ms later, after the
      // step delay.
      t0 = now() + 50;
    }
    run(row.limit * 200 + 100);

    QStringList expected;
    const QString id = tooltipAnchorIDName(row.anchor);
    for (int retry = 0; retry <= row.limit; ++retry) {
      const int t = t0 + retry * 200;
      expected << QStringLiteral("%1 [ZQ-Mac][TooltipChain] Anchor %2 not found at index %3 (retry: %4).")
                      .arg(t)
                      .arg(id)
                      .arg(row.index)
                      .arg(retry);
      if (retry < row.limit) {
        expected << QStringLiteral(
                        "%1 [ZQ-Mac][TooltipChain] Anchor missing/invalid at index %2, scheduling retry "
                        "%3/%4...")
                        .arg(t)
                        .arg(row.index)
                        .arg(retry + 1)
                        .arg(row.limit);
      }
    }
    const int end = t0 + row.limit * 200;
    expected << QStringLiteral(
                    "%1 [ZQ-Mac][TooltipChain] Anchor resolution failed after retries at index %2, "
                    "skipping step.")
                    .arg(end)
                    .arg(row.index);
    expected << QStringLiteral("%1 shown Step %2 %2 / %2").arg(end).arg(row.index + 2);
    EXPECT_EQ(log, expected);
    tooltips.dismiss();
    chains.cancelActiveChain();
    turnLoop();
    // Removes this row's controls so the next row registers new ones; the registry keeps the old
    // entries, which then read as not found.
    qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  }
}

// Lookups at 0, 200, ..., 800 fail and schedule retries 1 to 5. The control appears at 900, so
// retry 5 at 1000 finds it and shows the card.
TEST_F(TooltipChainManagerTest, AnAnchorThatAppearsAtRetryFiveShowsThen) {
  start({A::traitClear}, options(Millis(0)));
  run(900);
  control(A::traitClear);
  run(200);
  EXPECT_EQ(log.filter("scheduling retry").size(), 5);
  EXPECT_EQ(log.last(), "1000 shown Step 1 1 / 1");
}

// A widget without a parent still exists but has no window, so the step falls back to the
// substitute and uses the fallback arrow edge. With the leading edge, the card sits just left of
// the substitute, its right edge touching the substitute's left edge.
TEST_F(TooltipChainManagerTest, AWidgetTakenOutOfItsWindowGivesWayToTheSubstitute) {
  QWidget* row = control(A::traitClear, 0);
  row->setParent(nullptr);
  QWidget* substitute = control(A::sendFeedbackHelpButton, 3);
  TooltipChainManager::Options o = options(Millis(0));
  o.fallbackAnchor = TooltipAnchorTarget::widget(substitute);
  o.fallbackArrowEdge = TooltipArrowEdge::leading;
  start({A::traitClear}, o);
  recordShown();
  EXPECT_EQ(log, (QStringList{"0 [ZQ-Mac][TooltipChain] Anchor traitClear view found but not in window (retry: 0).",
                              "0 [ZQ-Mac][TooltipChain] Using fallback anchor at index 0.", "0 shown Step 1 1 / 1"}));
  EXPECT_EQ(tooltips.currentArrowEdge(), TooltipArrowEdge::leading);
  const QRect target(substitute->mapToGlobal(QPoint(0, 0)), substitute->size());
  EXPECT_EQ(tooltips.tooltipWindow()->geometry().right() + 1, target.left()) << "left of the substitute";
  // The row no longer has a parent that would delete it.
  delete row;

  // A substitute that is not on screen is reported and the step waits.
  log.clear();
  // Starting a chain first runs the completion of the chain still active. With the substitute
  // hidden, neither anchor resolves, so retry 1 of 20 is scheduled.
  substitute->hide();
  start({A::traitNatural}, o);
  EXPECT_EQ(
      log, (QStringList{"0 completion", "0 [ZQ-Mac][TooltipChain] Anchor traitNatural not found at index 0 (retry: 0).",
                        "0 [ZQ-Mac][TooltipChain] Fallback anchor view not in window (retry: 0).",
                        "0 [ZQ-Mac][TooltipChain] Anchor missing/invalid at index 0, scheduling retry 1/20..."}));
}

// An absent delay uses the 350 ms default, zero and negative delays show inside start, and 120
// shows at 120. Each row starts at a multiple of 400, so the 10 ms slices end exactly on these
// times. Each new start cancels the previous row's chain.
TEST_F(TooltipChainManagerTest, InitialDelayAbsentZeroNegativeOrGiven) {
  control(A::traitClear);
  const struct {
    std::optional<Millis> delay;
    int shownAt;
  } rows[] = {{std::nullopt, 350}, {Millis(0), 0}, {Millis(-100), 0}, {Millis(120), 120}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shownAt);
    log.clear();
    const int t0 = now();
    start({A::traitClear}, options(row.delay));
    recordShown();
    run(400);
    ASSERT_FALSE(log.filter("shown").isEmpty());
    EXPECT_EQ(log.filter("shown").first(), QStringLiteral("%1 shown Step 1 1 / 1").arg(t0 + row.shownAt));
  }
}

// The first chain's anchor is missing, so that chain still has a retry pending when the second
// chain starts at 100.
TEST_F(TooltipChainManagerTest, ANewChainMakesTheOldPendingRetryInert) {
  start({A::traitClear}, options(Millis(0)));
  run(100);
  control(A::traitNatural);
  log.clear();
  start({A::traitNatural}, options(Millis(0)));
  recordShown();
  // The old chain's completion ran when it was cancelled; its retry at 200 finds another chain.
  EXPECT_EQ(log, (QStringList{"100 completion", "100 shown Step 1 1 / 1"}));
  control(A::traitClear, 2);  // the old anchor appears: still nothing for the old chain
  run(1000);
  EXPECT_EQ(log.size(), 2);
  EXPECT_EQ(shown(), "Step 1 1 / 1");
}

// With 5 ms slices, the show lands exactly at 50, so a zero step delay is replaced by 50 ms.
TEST_F(TooltipChainManagerTest, AStepDelayOfZeroActsAsFiftyMilliseconds) {
  control(A::traitClear, 0);
  control(A::traitNatural, 1);
  TooltipChainManager::Options o = options(Millis(0));
  o.stepDelay = Millis(0);
  start({A::traitClear, A::traitNatural}, o);
  press(Button::next);
  run(100, 5);
  EXPECT_EQ(log, QStringList{"50 shown Step 2 2 / 2"});
}

// Each step spends 20 retries of 200 ms, 4000 ms in all, so the skips come at 4000 and 8000. The
// completion runs at 8000 without the completed event, because nothing showed. run ends at 8100,
// where an empty chain completes inside startChain.
TEST_F(TooltipChainManagerTest, AChainThatShowedNothingCompletesWithoutTheEvent) {
  // Every step skipped.
  start({A::traitClear, A::traitNatural}, options(Millis(0)));
  run(2 * 20 * 200 + 100);
  EXPECT_EQ(log.filter("skipping step").size(), 2);
  EXPECT_EQ(log.filter("event").size(), 0);
  EXPECT_EQ(log.filter("completion"), QStringList{"8000 completion"});
  EXPECT_FALSE(chains.activeChainID());

  // No steps at all.
  log.clear();
  chains.startChain({}, options());
  EXPECT_EQ(log, QStringList{"8100 completion"});
  EXPECT_FALSE(chains.activeChainID());
}

// A menu bar step at index 0 whose anchor is missing shows at once instead of being retried. It is
// centred on the 1280 px screen, near x 640, with its arrow on the bottom edge.
TEST_F(TooltipChainManagerTest, TheFirstMenuBarStepIsCentredWithoutAnAnchor) {
  start({A::menuBarStatusItem, A::traitClear}, options(Millis(0)));
  recordShown();
  EXPECT_EQ(log, (QStringList{"0 [ZQ-Mac][TooltipChain] Anchor menuBarStatusItem not found at index 0 (retry: 0).",
                              "0 [ZQ-Mac][TooltipChain] Centering menu bar tooltip without resolved anchor (index 0)",
                              "0 shown Step 1 1 / 2"}));
  EXPECT_EQ(tooltips.currentArrowEdge(), TooltipArrowEdge::bottom);
  const QRect frame = tooltips.tooltipWindow()->geometry();
  EXPECT_NEAR(frame.center().x(), 640, 2);
}

// Pictures of a real tour: the writing-traits tour at its second step beside its row, and the
// post-onboarding step centred for want of a tray icon.
TEST_F(TooltipChainManagerTest, Screenshots) {
  const QList<A> traits = {A::traitClear, A::traitNatural, A::traitConcise};
  for (int i = 0; i < traits.size(); ++i) control(traits[i], i);
  TooltipContent content = tooltipFlowContent(TooltipFlow::desiredWritingTraits);
  chains.startChain({content}, options(Millis(0)));
  press(Button::next);
  run(50);
  // Step 2 of the nine-step traits flow, placed beside the traitNatural control.
  ASSERT_EQ(shown(), "Natural 2 / 9");
  EXPECT_EQ(tooltips.currentArrowEdge(), TooltipArrowEdge::trailing);
  EXPECT_TRUE(tooltips.popoverView()->backButton()->isEnabled());
  EXPECT_EQ(tooltips.popoverView()->primaryButton()->text(), "Next");
  EXPECT_FALSE(testsupport::Screenshots::save(*tooltips.popoverView(), "tour-traits-step-2").isEmpty());

  // Starting the single-step flow replaces the tour. It shows at once, with a bottom arrow like
  // the centred menu bar step above.
  chains.startChain({tooltipFlowContent(TooltipFlow::postOnboarding)}, options(Millis(0)));
  ASSERT_EQ(shown(), "Open Zenquill 1 / 1");
  EXPECT_EQ(tooltips.currentArrowEdge(), TooltipArrowEdge::bottom);
  EXPECT_FALSE(testsupport::Screenshots::save(*tooltips.popoverView(), "tour-post-onboarding-centred").isEmpty());
}

// makeSteps turns each page of a content that has anchors into its own step and resets
// initialPageIndex to 0, while a content without anchors stays one step. Here the feedback flow
// yields two steps and the loose content one, linked so that only the first step lacks a previous
// step and only the last lacks a next.
TEST(TooltipChainStepsTest, AnchoredContentsAreCutIntoLinkedOnePageSteps) {
  TooltipContent anchored = tooltipFlowContent(TooltipFlow::sendFeedback);
  anchored.initialPageIndex = 1;
  TooltipContent loose = tooltiptest::pages(3);
  const QList<TooltipContent> steps = TooltipChainManager::makeSteps({anchored, loose});
  ASSERT_EQ(steps.size(), 3);
  EXPECT_EQ(steps[0].pages, QList<TooltipPage>{anchored.pages[0]});
  EXPECT_EQ(steps[1].pages, QList<TooltipPage>{anchored.pages[1]});
  EXPECT_EQ(steps[2].pages, loose.pages) << "a content without anchors stays whole";
  const struct {
    bool previous;
    bool next;
  } flags[] = {{false, true}, {true, true}, {true, false}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i].hasPreviousStep, flags[i].previous) << i;
    EXPECT_EQ(steps[i].hasNextStep, flags[i].next) << i;
  }
  EXPECT_EQ(steps[0].initialPageIndex, 0);
  const QList<TooltipContent> single =
      TooltipChainManager::makeSteps({tooltipFlowContent(TooltipFlow::postOnboarding)});
  ASSERT_EQ(single.size(), 1);
  EXPECT_FALSE(single[0].hasNextStep);
  EXPECT_FALSE(single[0].hasPreviousStep);
}

}  // namespace
}  // namespace zq
