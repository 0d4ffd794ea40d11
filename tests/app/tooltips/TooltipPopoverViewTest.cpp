/*
 * Tests the tooltip card widget on its own: which buttons are enabled and labelled at each page
 * position, what Back, the primary button and the close button call, the tour-wide counter, when
 * new content resets the page, and when the card reports its size to its owner. It also checks the
 * arrow shapes for each edge and the buttons' animation targets, and saves screenshots for
 * viewing. The Card helper wires every callback to record into calls or sizes, so each test
 * asserts the exact callback sequence a click produces. Size reports arrive only after a turn of
 * the event loop.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QTest>

#include "app/tooltips/TooltipArrowPaths.h"
#include "app/tooltips/TooltipButton.h"
#include "app/tooltips/TooltipPopoverView.h"
#include "app/ui/IconButton.h"
#include "tests/app/tooltips/TooltipTestContent.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

using tooltiptest::pages;
using tooltiptest::turnLoop;

// A card with recording callbacks.
struct Card {
  // calls records close, complete and previous in the order they fire; sizes records each
  // onSizeChange report; view is owned here, so it is destroyed with the helper.
  QStringList calls;
  QList<QSize> sizes;
  std::unique_ptr<TooltipPopoverView> view;

  explicit Card(const TooltipContent& content, TooltipArrowEdge edge = TooltipArrowEdge::leading) {
    // The callbacks capture this, so a Card must stay at one address while its view can still call
    // them.
    view = std::make_unique<TooltipPopoverView>(content, edge, callbacks());
  }
  TooltipPopoverView::Callbacks callbacks() {
    TooltipPopoverView::Callbacks c;
    // Reports the card as presented in every case, so the view acts as though it is on screen.
    c.isPresented = [] { return true; };
    c.requestClose = [this] { calls << "close"; };
    c.onSizeChange = [this](QSize size) { sizes << size; };
    c.onComplete = [this] { calls << "complete"; };
    c.onPrevious = [this] { calls << "previous"; };
    return c;
  }
};

TEST(TooltipPopoverView, PagePositionTable) {
  struct Row {
    const char* what;
    int pageCount;
    int startPage;
    bool previous;
    bool next;
    bool backEnabled;
    const char* primaryLabel;
    // After pressing Back, then (on a fresh card) the primary button.
    QStringList backCalls;
    int pageAfterBack;
    QStringList primaryCalls;
    int pageAfterPrimary;
  };
  // For example, in "last of three, more steps" the card starts on page 2 of 3 with a next step.
  // Back moves to page 1 with no callback, and the primary button reads Next and only calls
  // complete. Without a next step it reads Close and calls complete, then close.
  const Row rows[] = {
      {"first of three", 3, 0, false, false, false, "Next", {}, 0, {}, 1},
      {"first of three after a step", 3, 0, true, false, true, "Next", {"previous"}, 0, {}, 1},
      {"middle of three", 3, 1, false, false, true, "Next", {}, 0, {}, 2},
      {"last of three, more steps", 3, 2, false, true, true, "Next", {}, 1, {"complete"}, 2},
      {"last of three", 3, 2, false, false, true, "Close", {}, 1, {"complete", "close"}, 2},
      {"single page", 1, 0, false, false, false, "Close", {}, 0, {"complete", "close"}, 0},
      {"single page, more steps", 1, 0, false, true, false, "Next", {}, 0, {"complete"}, 0},
      {"single page after a step, last", 1, 0, true, false, true, "Close", {"previous"}, 0, {"complete", "close"}, 0},
      {"single page in the middle", 1, 0, true, true, true, "Next", {"previous"}, 0, {"complete"}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TooltipContent content = pages(row.pageCount, row.previous, row.next);
    // Set after pages() builds the content, so each row starts on its chosen page.
    content.initialPageIndex = row.startPage;
    // A fresh card for Back and another for the primary button, so the second click is not
    // affected by the first one's page change.
    Card back(content);
    EXPECT_EQ(back.view->backButton()->isEnabled(), row.backEnabled);
    EXPECT_EQ(back.view->primaryButton()->text(), row.primaryLabel);
    EXPECT_EQ(back.view->titleLabel()->text(), QStringLiteral("Page %1").arg(row.startPage + 1));
    QTest::mouseClick(back.view->backButton(), Qt::LeftButton);
    EXPECT_EQ(back.calls, row.backCalls);
    EXPECT_EQ(back.view->currentPageIndex(), row.pageAfterBack);

    Card primary(content);
    QTest::mouseClick(primary.view->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(primary.calls, row.primaryCalls);
    EXPECT_EQ(primary.view->currentPageIndex(), row.pageAfterPrimary);
  }
}

TEST(TooltipPopoverView, CloseButtonOnlyAsksToClose) {
  // The close button only requests closing, with no complete or previous call. None of the three
  // buttons takes keyboard focus.
  Card card(pages(2, true, true));
  EXPECT_EQ(card.view->closeButton()->accessibleName(), "Close tooltip");
  EXPECT_EQ(card.view->closeButton()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(card.view->primaryButton()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(card.view->backButton()->focusPolicy(), Qt::NoFocus);
  card.view->closeButton()->click();
  EXPECT_EQ(card.calls, QStringList{"close"});
}

TEST(TooltipPopoverView, BackWithoutAHandlerDoesNothingYetStaysEnabled) {
  // Empty callbacks with a previous step: Back is enabled, but clicking it leaves the page
  // unchanged and calls nothing.
  TooltipPopoverView view(pages(1, true, false), TooltipArrowEdge::top, {});
  EXPECT_TRUE(view.backButton()->isEnabled());
  view.backButton()->click();
  EXPECT_EQ(view.currentPageIndex(), 0);
}

TEST(TooltipPopoverView, CounterCountsAcrossTheTour) {
  TooltipContent content = pages(1);
  // globalStepIndex is 0-based and shown 1-based: index 2 of 5 reads "3 / 5".
  content.globalStepIndex = 2;
  content.totalGlobalSteps = 5;
  Card card(content);
  EXPECT_EQ(card.view->counterLabel()->text(), "3 / 5");
  EXPECT_EQ(card.view->counterLabel()->accessibleName(), "Page 3 of 5");
  EXPECT_EQ(card.view->bodyLabel()->accessibleName(), "What page 1 explains.");

  TooltipContent three = pages(3);
  three.globalStepIndex = 1;
  three.totalGlobalSteps = 4;
  Card paged(three);
  // The counter adds the page index to the global index: global 1 plus page 1 plus one gives "3 /
  // 4".
  paged.view->primaryButton()->click();
  EXPECT_EQ(paged.view->counterLabel()->text(), "3 / 4");
}

TEST(TooltipPopoverView, ContentChangesResetThePageOnlyWhenUnequal) {
  TooltipContent content = pages(3);
  Card card(content);
  card.view->primaryButton()->click();
  ASSERT_EQ(card.view->currentPageIndex(), 1);
  // The same content, with equal ids, keeps page 1. The rebuilt content has fresh ids, so it is
  // unequal and resets to its initial page, clamped: 7 with three pages becomes 2.
  card.view->setContent(content, TooltipArrowEdge::leading, card.callbacks());
  EXPECT_EQ(card.view->currentPageIndex(), 1) << "an equal content keeps the page";
  TooltipContent rebuilt = pages(3);
  rebuilt.initialPageIndex = 7;
  card.view->setContent(rebuilt, TooltipArrowEdge::leading, card.callbacks());
  EXPECT_EQ(card.view->currentPageIndex(), 2) << "clamped into the new pages";
  // Negative indices and contents with no pages both clamp to 0.
  rebuilt.initialPageIndex = -3;
  EXPECT_EQ(TooltipPopoverView::clampedInitialPage(rebuilt), 0);
  EXPECT_EQ(TooltipPopoverView::clampedInitialPage(TooltipContent{}), 0);
}

TEST(TooltipPopoverView, SizesAreReportedAfterLayoutNeverEmptyNeverTwice) {
  struct Row {
    TooltipArrowEdge edge;
    int width;
    int extraHeight;
  };
  // The arrow's 6-pixel depth goes on the width for side edges (216) and on the height for top and
  // bottom, matching the 6x15 and 15x6 arrow sizes checked in ArrowPathsPerEdge; the card itself
  // is always kCardWidth wide.
  for (const Row& row : {Row{TooltipArrowEdge::leading, 216, 0}, Row{TooltipArrowEdge::trailing, 216, 0},
                         Row{TooltipArrowEdge::top, 210, 6}, Row{TooltipArrowEdge::bottom, 210, 6}}) {
    SCOPED_TRACE(tooltipArrowEdgeName(row.edge).toStdString());
    Card card(pages(2), row.edge);
    EXPECT_TRUE(card.sizes.isEmpty()) << "measured after layout, not while built";
    turnLoop();
    ASSERT_EQ(card.sizes.size(), 1);
    const QSize size = card.sizes.first();
    EXPECT_EQ(size.width(), row.width);
    // Resizing the view to the reported size lays the card out, so its geometry can be compared
    // with the report.
    card.view->resize(size);
    EXPECT_EQ(card.view->cardGeometry().width(), TooltipPopoverView::kCardWidth);
    EXPECT_EQ(size.height(), card.view->cardGeometry().height() + row.extraHeight);
    EXPECT_GT(size.height(), 60);

    // The same texts again measure the same: no second report.
    card.view->primaryButton()->click();
    turnLoop();
    EXPECT_EQ(card.sizes.size(), 1);
  }
}

TEST(TooltipPopoverView, LongerTextGrowsTheCardAndReportsAgain) {
  TooltipContent content = pages(2);
  // The wrapping title makes page 2 taller, so moving to it triggers a second, larger report, and
  // reportedSize follows the latest one.
  content.pages[1].title = QStringLiteral("A title long enough to wrap over two or even three lines of the card");
  Card card(content, TooltipArrowEdge::bottom);
  turnLoop();
  ASSERT_EQ(card.sizes.size(), 1);
  card.view->primaryButton()->click();
  turnLoop();
  ASSERT_EQ(card.sizes.size(), 2);
  EXPECT_GT(card.sizes[1].height(), card.sizes[0].height());
  EXPECT_EQ(card.view->reportedSize(), card.sizes[1]);
}

TEST(TooltipPopoverView, EmptyContentShowsNothingAndReportsNoSize) {
  // With no pages, nothing is shown, measured or reported, and the card's shape is empty.
  Card card(TooltipContent{});
  turnLoop();
  EXPECT_FALSE(card.view->hasCurrentPage());
  EXPECT_TRUE(card.view->measuredSize().isEmpty());
  EXPECT_TRUE(card.sizes.isEmpty());
  EXPECT_TRUE(card.view->shape().isEmpty());
}

TEST(TooltipPopoverView, ArrowPathsPerEdge) {
  struct Row {
    TooltipArrowEdge edge;
    QRectF rect;
    QList<QPointF> fill;    // first point, tip, last point
    QList<QPointF> border;  // tip, first end, tip, second end
  };
  // Side arrows are 6 wide and 15 tall, top and bottom arrows 15 wide and 6 tall; each tip sits at
  // the midpoint, 7.5, of the long side.
  const QRectF side(0, 0, 6, 15);
  const QRectF below(0, 0, 15, 6);
  const Row rows[] = {
      {TooltipArrowEdge::leading, side, {{0, 0}, {6, 7.5}, {0, 15}}, {{6, 7.5}, {0, 0}, {6, 7.5}, {0, 15}}},
      {TooltipArrowEdge::trailing, side, {{6, 0}, {0, 7.5}, {6, 15}}, {{0, 7.5}, {6, 0}, {0, 7.5}, {6, 15}}},
      {TooltipArrowEdge::top, below, {{0, 0}, {7.5, 6}, {15, 0}}, {{7.5, 6}, {0, 0}, {7.5, 6}, {15, 0}}},
      {TooltipArrowEdge::bottom, below, {{0, 6}, {7.5, 0}, {15, 6}}, {{7.5, 0}, {0, 6}, {7.5, 0}, {15, 6}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(tooltipArrowEdgeName(row.edge).toStdString());
    EXPECT_EQ(TooltipArrowPaths::size(row.edge), row.rect.size());
    const QPainterPath fill = TooltipArrowPaths::fill(row.edge, row.rect);
    ASSERT_EQ(fill.elementCount(), 4);  // closed back to the first point
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QPointF(fill.elementAt(i)), row.fill[i]) << i;
    EXPECT_EQ(QPointF(fill.elementAt(3)), row.fill[0]);
    const QPainterPath border = TooltipArrowPaths::border(row.edge, row.rect);
    // For the leading edge, the border runs from the tip (6, 7.5) to (0, 0), then moves back to
    // the tip and draws to (0, 15), so the base along the card edge is never stroked.
    ASSERT_EQ(border.elementCount(), 4);
    EXPECT_TRUE(border.elementAt(0).isMoveTo());
    EXPECT_TRUE(border.elementAt(2).isMoveTo()) << "two open segments, no base line";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(QPointF(border.elementAt(i)), row.border[i]) << i;
  }
}

TEST(TooltipPopoverView, ButtonLooks) {
  // Animation targets: primary fill 1.0, or 0.8 at scale 0.97 when pressed; secondary fill 0.05,
  // or 0.02 with its label at 0.45 when disabled and pressed, with no shrink. setDown plus an
  // emitted pressed signal simulates a press without a mouse.
  TooltipButton primary(QStringLiteral("Next"), TooltipButtonVariant::primary);
  TooltipButton secondary(QStringLiteral("Back"), TooltipButtonVariant::secondary);
  EXPECT_EQ(primary.sizeHint().height(), 24);
  EXPECT_DOUBLE_EQ(primary.targetFillOpacity(), 1.0);
  EXPECT_DOUBLE_EQ(secondary.targetFillOpacity(), 0.05);
  primary.setDown(true);
  Q_EMIT primary.pressed();
  EXPECT_DOUBLE_EQ(primary.targetFillOpacity(), 0.8);
  EXPECT_DOUBLE_EQ(primary.targetScale(), 0.97);
  secondary.setEnabled(false);
  secondary.setDown(true);
  Q_EMIT secondary.pressed();
  EXPECT_DOUBLE_EQ(secondary.targetFillOpacity(), 0.02);
  EXPECT_DOUBLE_EQ(secondary.targetLabelFactor(), 0.45);
  EXPECT_DOUBLE_EQ(secondary.targetScale(), 1.0) << "a disabled button never shrinks";
}

// Something other than the window colour behind the card, so its arrow shows.
class Backdrop : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Picks a dark or light backdrop from the palette, so the card's arrow stands out in both
    // themes.
    painter.fillRect(rect(), DynamicColor::isDark(palette()) ? QColor(70, 80, 95) : QColor(170, 185, 200));
  }
};

// Pictures of the card for a person to look at.
TEST(TooltipPopoverView, Screenshots) {
  struct Shot {
    const char* name;
    TooltipArrowEdge edge;
    TooltipContent content;
    bool dark;
  };
  // Three-page contents starting on each page. The wrapping content has steps on both sides and a
  // long title, at global step 3 of 8, so its counter reads "4 / 8".
  TooltipContent first = pages(3, false, false);
  TooltipContent middle = pages(3, false, false);
  middle.initialPageIndex = 1;
  middle.globalStepIndex = 0;
  TooltipContent last = pages(3, false, false);
  last.initialPageIndex = 2;
  TooltipContent wrapping = pages(1, true, true);
  wrapping.pages[0].title = QStringLiteral("Professional Writing Style for every app you write in");
  wrapping.pages[0].body =
      QStringLiteral("Choose the writing context so Zenquill adapts tone and vocabulary for your profession.");
  wrapping.globalStepIndex = 3;
  wrapping.totalGlobalSteps = 8;
  const Shot shots[] = {
      {"tooltip-leading-first", TooltipArrowEdge::leading, first, false},
      {"tooltip-trailing-middle", TooltipArrowEdge::trailing, middle, false},
      {"tooltip-top-last", TooltipArrowEdge::top, last, false},
      {"tooltip-bottom-wrapping-title", TooltipArrowEdge::bottom, wrapping, false},
      {"tooltip-leading-dark", TooltipArrowEdge::leading, wrapping, true},
  };
  for (const Shot& shot : shots) {
    // On a window-coloured backdrop, as over an ordinary window.
    Backdrop backdrop;
    // The test palette decides both the backdrop colour and, through the parent, the card's light
    // or dark look.
    backdrop.setPalette(shot.dark ? testsupport::TestPalettes::dark() : testsupport::TestPalettes::light());
    Card card(shot.content, shot.edge);
    card.view->setParent(&backdrop);
    turnLoop();
    ASSERT_FALSE(card.sizes.isEmpty()) << shot.name;
    // The card sits 16 pixels in from the corner, and the backdrop is the card's last reported
    // size plus 32 each way, which leaves a 16-pixel margin all round.
    card.view->setGeometry(QRect(QPoint(16, 16), card.sizes.last()));
    backdrop.resize(card.sizes.last() + QSize(32, 32));
    EXPECT_FALSE(testsupport::Screenshots::save(backdrop, shot.name).isEmpty()) << shot.name;
    // Unparents the view, so only card.view owns it when this iteration's scope ends.
    card.view->setParent(nullptr);
  }
}

}  // namespace
}  // namespace zq
