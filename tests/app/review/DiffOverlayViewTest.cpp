/*
 * Drives the review window's widgets on fake platform services and saves screenshots of what they
 * show. One test checks the pure size rules: how many trait names fit and how tall the diff area
 * gets. Most others build a DiffOverlayViewModel, show a DiffOverlayView through the fixture's
 * show(), then change the model or call the view's actions and check the buttons, status box, diff
 * pieces and geometry that follow. Hover help on the title row is checked against a
 * HoverTooltipManager installed as the shared one for that test only.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>

#include "app/actionmenu/TraitStateModel.h"
#include "app/diff/DiffEngine.h"
#include "app/review/DiffLinesView.h"
#include "app/review/DiffOverlayView.h"
#include "app/review/DiffSegmentActionMenu.h"
#include "app/review/ReviewActionBar.h"
#include "app/review/ReviewStatusBox.h"
#include "app/review/ReviewTitleRow.h"
#include "app/tooltips/HoverTooltipManager.h"
#include "app/tooltips/HoverTooltipModifier.h"
#include "app/ui/IconButton.h"
#include "app/ui/StyledButton.h"
#include "platform/testing/FakeInputMonitor.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

// The catalogue in display order; summaries name selected traits in this order, not in the order
// the selected set iterates.
std::vector<DesiredWritingTrait> traits() {
  return {{"clear", "Clear", "", false},
          {"natural", "Natural", "", false},
          {"concise", "Concise", "", false},
          {"friendly", "Friendly", "", false}};
}

TEST(DiffOverlayViewRules, TraitsSummary) {
  EXPECT_EQ(DiffOverlayView::maxShownTraits(499.9), 1);
  EXPECT_EQ(DiffOverlayView::maxShownTraits(500), 2);
  EXPECT_EQ(DiffOverlayView::maxShownTraits(599.9), 2);
  EXPECT_EQ(DiffOverlayView::maxShownTraits(600), 3);
  const std::set<QString> four = {"clear", "natural", "concise", "friendly"};
  // At 550 two names fit. The set iterates clear, concise, friendly, natural, yet the result is
  // "Clear, Natural +2": names follow catalogue order and the other two selected traits make up
  // the +2.
  EXPECT_EQ(DiffOverlayView::traitsSummary(four, traits(), DiffOverlayView::maxShownTraits(550)), "Clear, Natural +2");
  EXPECT_EQ(DiffOverlayView::traitsSummary({"natural", "friendly"}, traits(), 2), "Natural, Friendly");
  // An empty selection and one whose ids match no catalogue entry both fall back to the generic
  // label.
  EXPECT_EQ(DiffOverlayView::traitsSummary({}, traits(), 3), "Writing Traits");
  EXPECT_EQ(DiffOverlayView::traitsSummary({"creative"}, traits(), 3), "Writing Traits");
  // The diff area's height for a content height: 10 is raised to 40 and 700 is held to 500.
  EXPECT_EQ(DiffOverlayView::diffAreaHeight(10), 40);
  EXPECT_EQ(DiffOverlayView::diffAreaHeight(700), 500);
}

TEST(ReviewTitleRowHoverHelp, ButtonsShowTheirBubblesBelow) {
  platform::testing::TestPlatform platform;
  platform::testing::FakeScreens screens;
  screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1280, 800));
  platform::testing::FakePanels panels;
  // Installed as the shared manager so the row's buttons find it, and cleared at the end so no
  // later test reaches this one after it goes out of scope.
  HoverTooltipManager hover({&platform.scheduler, &platform.notifications, &screens, &panels});
  HoverTooltipManager::setShared(&hover);
  ReviewTitleRow row({});
  row.setState({QStringLiteral("Polish"), false, true, false, false, false, false, false, false});
  row.setGeometry(400, 300, 360, 24);
  row.show();
  // The scheduler is virtual: pending work runs only when the test asks, here and after each
  // Enter.
  platform.scheduler.runPending();
  struct Case {
    IconButton* button;
    QString help;
  };
  for (const Case& c :
       {Case{row.likeButton(), "Like to improve suggestions"}, Case{row.removedButton(), "Hide removed text"},
        Case{row.copyButton(), "Copy rewritten text"}}) {
    SCOPED_TRACE(c.help.toStdString());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(c.button, &enter);
    platform.scheduler.runPending();
    ASSERT_TRUE(hover.window());
    EXPECT_EQ(hover.bubble()->text(), c.help);
    EXPECT_EQ(hover.currentPlacement(), HoverTooltipResolvedPlacement::below);
    // Below means the bubble window's top lies under the button's bottom edge, both in global
    // coordinates.
    EXPECT_GT(hover.window()->geometry().top(), c.button->mapToGlobal(QPoint(0, c.button->height())).y());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(c.button, &leave);
  }
  // A button given no help text carries no tooltip modifier at all.
  EXPECT_FALSE(HoverTooltipModifier::of(*row.closeButton())) << "no help, no bubble";
  HoverTooltipManager::setShared(nullptr);
}

class DiffOverlayViewTest : public ::testing::Test {
 protected:
  DiffOverlayView::Services services() {
    DiffOverlayView::Services s;
    s.actions.scheduler = &platform.scheduler;
    s.actions.preferences = &platform.preferences;
    s.actions.pasteboard = &pasteboard;
    s.traitState = &traitState;
    s.orderedTraits = traits;
    s.professionLabel = [](const QString&) { return QStringLiteral("General"); };
    s.submenus = {&platform.scheduler, &screens, &panels, &monitor, nullptr};
    return s;
  }
  TraitStateSources sources() {
    TraitStateSources s;
    s.desiredTraitIDs = [] { return std::set<QString>{"natural", "friendly"}; };
    s.selectedProfessionID = [] { return QStringLiteral("general"); };
    return s;
  }

  // Adds a screen only the first time, then sizes twice: the first pass lets the shown window lay
  // out so its sizeHint reflects the content, and the second grows it to that hint, never below
  // 640 by 300.
  std::unique_ptr<DiffOverlayView> show(DiffOverlayViewModel& model) {
    if (screens.screens().isEmpty()) screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1600, 1200));
    auto view = std::make_unique<DiffOverlayView>(model, services());
    view->resize(640, 420);
    view->show();
    QApplication::processEvents();
    view->resize(view->sizeHint().expandedTo(QSize(640, 300)));
    QApplication::processEvents();
    return view;
  }

  platform::testing::TestPlatform platform;
  platform::testing::FakePasteboard pasteboard;
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  platform::testing::FakeInputMonitor monitor;
  // Declared after platform so platform.notifications exists when the trait model takes it;
  // members are initialised in declaration order.
  TraitStateModel traitState{sources(), platform.notifications};
};

// Three lines with a word swap, an inserted empty line and a spelling correction, request 1 and
// sequence 1, so added and removed pieces appear in more than one row.
DiffOverlayViewModel makeModel(bool loading = false) {
  return DiffOverlayViewModel("Review changes for Text Editor", std::nullopt, false, std::nullopt,
                              DiffEngine::diffLines("The cat sat on the mat.\nSee you tomorow at noon.\nBye",
                                                    "The dog sat on the mat.\n\nSee you tomorrow at noon.\nBye"),
                              loading, 1, "review", 1);
}

TEST_F(DiffOverlayViewTest, ReviewAndLoading) {
  auto model = makeModel();
  auto view = show(model);
  // A plain review with no status: the status box is hidden, the diff shows and Apply can be
  // pressed.
  EXPECT_FALSE(view->statusBox()->isVisible());
  EXPECT_TRUE(view->diffArea()->isVisible());
  EXPECT_TRUE(view->actionBar()->applyButton()->isEnabled());
  // The card fills the window inside its 60 margins: between 500 and 600 wide here, room for
  // two trait names.
  EXPECT_EQ(view->card()->width(), view->width() - 2 * DiffOverlayView::kOuterPadding);
  // Width 640 minus two 60 margins is 520; the assert stops the test if the size hint had pushed
  // the card to 600 or more, where three names would fit.
  ASSERT_EQ(DiffOverlayView::maxShownTraits(view->card()->width()), 2);
  EXPECT_EQ(view->actionBar()->traitsButton()->text(), "Natural, Friendly");
  EXPECT_GE(view->diffArea()->height(), 40);
  testsupport::Screenshots::save(*view, "review-window-review");
  // The diff sits on the card, with no fill of its own.
  EXPECT_FALSE(view->diffLines()->autoFillBackground());
  // Kept to compare against after hiding and showing removed text and while loading.
  const int reviewDiffHeight = view->diffArea()->height();
  const int reviewTitleY = view->titleRow()->y();
  // Rows stacked top to bottom without overlap, each as tall as its pieces.
  auto expectRowsStacked = [&](const char* when) {
    // Tracks the lowest piece bottom in the diff lines' coordinates; it must fit within the diff
    // area's height.
    int bottom = 0;
    for (DiffSegmentView* piece : view->diffLines()->segmentViews()) {
      const QRect inLines(piece->mapTo(view->diffLines(), QPoint(0, 0)), piece->size());
      EXPECT_GE(inLines.height(), piece->sizeHint().height()) << when;
      bottom = std::max(bottom, inLines.bottom());
    }
    EXPECT_LE(bottom, view->diffArea()->height()) << when;
  };
  expectRowsStacked("review");
  // The painted words reach accessibility through the pieces' names; removed pieces say so.
  QStringList added;
  for (DiffSegmentView* piece : view->diffLines()->segmentViews()) {
    const DiffSegment& segment = piece->item().segment;
    EXPECT_EQ(piece->accessibleName(), segment.text);
    EXPECT_EQ(piece->accessibleDescription(), segment.isRemoved() ? "Removed" : "");
    if (segment.isAdded()) added << segment.text.trimmed();
  }
  // The added words include "dog" and, once joined, "tomorrow"; the list is printed on failure.
  EXPECT_TRUE(added.contains("dog") && added.join(" ").contains("tomorrow")) << added.join('|').toStdString();

  // With the preference off, the two toggles end with removed text hidden, which the shorter diff
  // area confirms; the third toggle shows it again at the review's height.
  platform.preferences.setBool("zq.diff.showStrikethroughs", false);
  view->actions().toggleShowRemoved();
  view->actions().toggleShowRemoved();
  testsupport::Screenshots::save(*view, "review-window-removed-hidden");
  EXPECT_LT(view->diffArea()->height(), reviewDiffHeight);
  view->actions().toggleShowRemoved();
  QApplication::processEvents();
  EXPECT_EQ(view->diffArea()->height(), reviewDiffHeight);
  expectRowsStacked("removed shown again");
  testsupport::Screenshots::save(*view, "review-window-removed-shown-again");

  // Loading is set on the model directly; copy and apply are then pressed to check their loading
  // forms.
  model.setIsContentLoading(true);
  view->actions().copyButtonAction();
  QApplication::processEvents();
  EXPECT_TRUE(view->titleRow()->copyButton()->isDisabled());
  // Copy pressed while loading leaves the button disabled, with help saying it will copy once the
  // rewrite is ready.
  EXPECT_EQ(HoverTooltipModifier::textOf(*view->titleRow()->copyButton()), "Will copy when rewrite is ready");
  // Apply during loading switches the button to its busy text and disables it.
  view->actions().apply();
  EXPECT_EQ(view->actionBar()->applyButton()->text(), "Applying...");
  EXPECT_FALSE(view->actionBar()->applyButton()->isEnabled());
  // Toggled rows are laid out again: the loading picture keeps the review's geometry.
  EXPECT_EQ(view->diffArea()->height(), reviewDiffHeight);
  EXPECT_EQ(view->titleRow()->y(), reviewTitleY);
  expectRowsStacked("loading");
  testsupport::Screenshots::save(*view, "review-window-loading");
}

TEST_F(DiffOverlayViewTest, StatusKindsAndOffline) {
  // Each failure kind with the symbol the status box shows; no kind shows the same symbol as
  // serviceUnavailable.
  const std::vector<std::pair<std::optional<RewriteFailureKind>, QString>> kinds = {
      {RewriteFailureKind::serviceUnavailable, "exclamationmark.triangle"},
      {RewriteFailureKind::rateLimited, "clock.badge.exclamationmark"},
      {RewriteFailureKind::other, "exclamationmark.circle"},
      {std::nullopt, "exclamationmark.triangle"},
  };
  // Numbers the screenshots so each kind is saved under its own name.
  int k = 0;
  for (const auto& [kind, symbol] : kinds) {
    auto model = makeModel();
    model.setStatusMessage(QStringLiteral("The rewrite service is busy right now. Please try again in a moment."));
    model.setStatusKind(kind);
    model.setIsRetryableStatus(true);
    // The model is fully set before show(), so the view is built straight into its status form.
    auto view = show(model);
    EXPECT_EQ(view->statusBox()->shownSymbol(), symbol);
    // A retryable status swaps Apply for Try Again.
    EXPECT_TRUE(view->actionBar()->tryAgainButton()->isVisible());
    EXPECT_FALSE(view->actionBar()->applyButton()->isVisible());
    testsupport::Screenshots::save(*view, QStringLiteral("review-window-status-%1").arg(k++));
  }

  // Offline has its own form: the diff hides, the title row's buttons are disabled, Apply stays on
  // screen but disabled, and refresh cannot be pressed.
  auto model = makeModel();
  model.setStatusMessage(QStringLiteral("offline"));
  model.setStatusKind(RewriteFailureKind::offline);
  model.setIsRetryableStatus(true);
  auto view = show(model);
  EXPECT_TRUE(view->statusBox()->isOfflineForm());
  EXPECT_FALSE(view->diffArea()->isVisible());
  EXPECT_TRUE(view->titleRow()->likeButton()->isDisabled());
  EXPECT_TRUE(view->titleRow()->removedButton()->isDisabled());
  EXPECT_TRUE(view->titleRow()->copyButton()->isDisabled());
  EXPECT_TRUE(view->actionBar()->applyButton()->isVisible());
  EXPECT_FALSE(view->actionBar()->applyButton()->isEnabled());
  EXPECT_FALSE(view->actionBar()->refreshButton()->isEnabled());
  testsupport::Screenshots::save(*view, "review-window-offline");
}

TEST_F(DiffOverlayViewTest, SegmentClickSecondClickAndRevert) {
  auto model = makeModel();
  auto view = show(model);
  // Item 2 of row 0 is the added "dog"; the assert guards that index should the diff split
  // differently.
  const DiffSegmentItem added = model.lines()[0].items[2];
  ASSERT_TRUE(added.segment.isAdded());
  view->segmentTapped(added);
  ASSERT_TRUE(view->segmentMenu());
  // The menu shows the removed word the added piece replaced.
  EXPECT_EQ(view->segmentMenu()->heading(), "Original");
  EXPECT_EQ(view->segmentMenu()->bodyText(), "cat");
  EXPECT_EQ(view->diffLines()->activeSegmentId(), added.id);
  // The active piece is drawn with the primary underline while its menu is open.
  EXPECT_EQ(view->diffLines()->segmentView(added.id)->addedLook().underline,
            DiffSegmentView::AddedLook::Underline::primary);
  QApplication::processEvents();
  testsupport::Screenshots::save(*view->segmentMenu(), "review-window-segment-menu");

  view->segmentTapped(added);  // second click closes
  EXPECT_FALSE(view->segmentMenu());
  EXPECT_FALSE(view->diffLines()->activeSegmentId());

  // A third tap reopens the menu; clicking its card reverts the piece and closes the menu, so the
  // text starts with "cat" again.
  view->segmentTapped(added);
  view->segmentMenu()->card()->click();
  EXPECT_FALSE(view->segmentMenu());
  EXPECT_TRUE(model.finalText().startsWith("The cat sat"));
}

// The dark look, as a window made while the desktop is dark shows it.
TEST_F(DiffOverlayViewTest, DarkPicture) {
  // The dark palette is set before the view is built, and the inner block destroys view and model
  // before the previous palette is restored, so later tests get the light look.
  const QPalette previous = QApplication::palette();
  QApplication::setPalette(testsupport::TestPalettes::dark());
  {
    auto model = makeModel();
    auto view = show(model);
    // Dark or light, the diff paints no background of its own.
    EXPECT_FALSE(view->diffLines()->autoFillBackground());
    EXPECT_FALSE(testsupport::Screenshots::save(*view, "review-window-review-dark").isEmpty());
  }
  QApplication::setPalette(previous);
}

// Any change of the lines ends "Copied": the clipboard holds the text from before the change.
TEST_F(DiffOverlayViewTest, ARevertOrANewRewriteEndsCopied) {
  auto model = makeModel();
  auto view = show(model);
  // The id of "dog" in the first row, reverted below to change the lines.
  const QUuid added = model.lines()[0].items[2].id;
  IconButton* copy = view->titleRow()->copyButton();

  // Copy marks the window as copied, which the button's help text shows.
  view->actions().copyButtonAction();
  EXPECT_EQ(HoverTooltipModifier::textOf(*copy), "Copied");
  model.replaceWithOriginal(added);
  EXPECT_FALSE(view->actions().didCopy()) << "still \"Copied\" after a revert";
  EXPECT_EQ(HoverTooltipModifier::textOf(*copy), "Copy rewritten text");

  // Copied again, then an update for the same request with a higher sequence, 2 over the model's
  // 1, replaces the lines.
  view->actions().copyButtonAction();
  DiffOverlayViewModel::Update update;
  update.title = model.title();
  update.requestId = 1;
  update.sequence = 2;
  update.phase = QStringLiteral("review");
  update.lines = DiffEngine::diffLines("The cat sat.", "The dog sat.");
  ASSERT_TRUE(model.applyUpdate(std::move(update)));
  EXPECT_FALSE(view->actions().didCopy()) << "still \"Copied\" after a new rewrite";
}

// A window that already retried once after a reconnect shows a review; the person refreshes and
// the answer is offline: that is a new offline status, so the network's return retries again.
TEST_F(DiffOverlayViewTest, AnOfflineAnswerArmsTheRetryAfterReconnectAgain) {
  auto model = makeModel();
  int refreshes = 0;
  // Applies an update that replays the current lines for request 1 with the given status and
  // loading flag; any kind makes the status retryable, and each update carries the callback that
  // counts refreshes.
  auto phase = [&](std::optional<QString> message, std::optional<RewriteFailureKind> kind, bool loading) {
    DiffOverlayViewModel::Update update;
    update.title = model.title();
    update.statusMessage = std::move(message);
    update.statusKind = kind;
    update.isRetryableStatus = kind.has_value();
    update.requestId = 1;
    update.sequence = 1;
    update.phase = QStringLiteral("review");
    update.lines = model.lines();
    update.isContentLoading = loading;
    update.onRefresh = [&refreshes] { ++refreshes; };
    ASSERT_TRUE(model.applyUpdate(std::move(update)));
  };
  auto view = show(model);
  const QString offline = QStringLiteral("You appear to be offline.");
  // First offline answer, then the network returns: the automatic retry refreshes once.
  phase(offline, RewriteFailureKind::offline, false);
  view->actions().autoRetryAfterReconnect(true);
  ASSERT_EQ(refreshes, 1);
  phase(std::nullopt, std::nullopt, false);  // the retry's answer: a review

  // A manual refresh counts as the second; its answer comes as a loading phase and then as offline
  // again.
  view->actions().refresh(QStringLiteral("review_window_refresh_button_pressed"));
  ASSERT_EQ(refreshes, 2);
  phase(std::nullopt, std::nullopt, true);
  phase(offline, RewriteFailureKind::offline, false);
  // The new offline status clears the retry flag, so the next reconnect may refresh once more.
  EXPECT_FALSE(view->actions().didAutoRetryAfterReconnect());
  view->actions().autoRetryAfterReconnect(true);
  EXPECT_EQ(refreshes, 3) << "the network came back and nothing refreshed";
}

}  // namespace
}  // namespace zq
