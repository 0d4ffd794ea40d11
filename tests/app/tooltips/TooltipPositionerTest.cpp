/*
 * Checks the placement maths of TooltipPositioner against fake screens, in a space where y grows
 * upward from the main screen's bottom. anchoredFrame puts a tooltip on the named side of a target
 * and clamps it into the visible frame of the screen holding the target's centre. centeredFrame
 * centres a frame on a screen, and hoverFrame puts a bubble 5 from its anchor and keeps it 12
 * inside the frame. Stdout is captured to pin the exact log lines for a resolved target and for
 * the paths that return an empty frame.
 */
#include <gtest/gtest.h>

#include "app/tooltips/TooltipPositioner.h"
#include "platform/testing/FakeScreens.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using platform::testing::FakeScreens;
using testsupport::StdoutCapture;

// One 1000 × 800 screen with a 25 high bar at its top: in the placement space its visible frame
// is (0, 0, 1000, 775).
struct OneScreen {
  FakeScreens screens;
  OneScreen() { screens.addScreen("main", QRect(0, 0, 1000, 800), QRect(0, 25, 1000, 775)); }
};

// The window rect keeps the target's size but sits at a fixed (10, 20), so the logged "from window
// rect" text can be predicted.
TooltipAnchorGeometry at(QRectF screenRect) {
  return {screenRect, QRectF(10, 20, screenRect.width(), screenRect.height())};
}

TEST(TooltipPositioner, AnchoredFramePerEdgeAndClamp) {
  OneScreen s;
  const QSizeF size(216, 126);
  struct Row {
    const char* what;
    TooltipArrowEdge edge;
    QRectF target;
    QRectF expected;
  };
  // For size 216 × 126 and target (400, 300, 40, 20), leading gives x 400 − 216 = 184 and trailing
  // gives x 440, both centred at y 310 − 63 = 247. Top starts at the target's upper y 320 and
  // bottom ends at its lower y, 300 − 126 = 174, both centred at x 420 − 108 = 312. At an edge the
  // frame slides instead of flipping: top on y 740…760 would reach 886 > 775, so it moves to 775 −
  // 126 = 649.
  const Row rows[] = {
      {"leading: left of the target", TooltipArrowEdge::leading, {400, 300, 40, 20}, {184, 247, 216, 126}},
      {"trailing: right of it", TooltipArrowEdge::trailing, {400, 300, 40, 20}, {440, 247, 216, 126}},
      {"top: above it", TooltipArrowEdge::top, {400, 300, 40, 20}, {312, 320, 216, 126}},
      {"bottom: below it", TooltipArrowEdge::bottom, {400, 300, 40, 20}, {312, 174, 216, 126}},
      {"top at the screen's top: pushed down over the target",
       TooltipArrowEdge::top,
       {400, 740, 40, 20},
       {312, 649, 216, 126}},
      {"bottom at the screen's bottom: pushed up over the target",
       TooltipArrowEdge::bottom,
       {400, 50, 40, 20},
       {312, 0, 216, 126}},
      {"leading at the left edge: pushed right, never flipped",
       TooltipArrowEdge::leading,
       {20, 300, 40, 20},
       {0, 247, 216, 126}},
      {"trailing at the right edge: pushed left", TooltipArrowEdge::trailing, {950, 300, 40, 20}, {784, 247, 216, 126}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(TooltipPositioner::anchoredFrame(s.screens, at(row.target), size, row.edge), row.expected);
  }
}

TEST(TooltipPositioner, WiderThanTheVisibleFrame) {
  OneScreen s;
  // A frame wider than 1000 can't fit, so the computed x picks the side. Top on x 100…140 computes
  // 120 − 600 = −480, left of 0, while trailing on x 900…940 computes 940, inside the frame.
  const QSizeF wide(1200, 126);
  // Computed x left of the frame: aligned to its left, overflowing on the right.
  EXPECT_EQ(TooltipPositioner::anchoredFrame(s.screens, at({100, 300, 40, 20}), wide, TooltipArrowEdge::top).x(), 0);
  // Computed x inside the frame: aligned to its right, overflowing on the left.
  EXPECT_EQ(TooltipPositioner::anchoredFrame(s.screens, at({900, 300, 40, 20}), wide, TooltipArrowEdge::trailing).x(),
            1000 - 1200);
}

TEST(TooltipPositioner, ScreenChosenByTheTargetsCentreAndLogLine) {
  FakeScreens screens;
  screens.addScreen("main", QRect(0, 0, 1000, 800));
  screens.addScreen("right", QRect(1000, 0, 800, 600));
  // Centre on the second screen: clamped into its frame (x 1000…1800, y 200…800 in the
  // placement space, as its top aligns with the main screen's).
  StdoutCapture out;
  const QRectF frame =
      TooltipPositioner::anchoredFrame(screens, at({1780, 700, 10, 10}), QSizeF(216, 126), TooltipArrowEdge::trailing);
  // The centre (1785, 705) lies on the second screen, which spans y 200…800 upward. Trailing
  // computes x 1790, clamped to 1800 − 216 = 1584, and y 705 − 63 = 642 already fits below 800 −
  // 126.
  EXPECT_EQ(frame, QRectF(1800 - 216, 642, 216, 126));
  EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac][TooltipPositioner] Target Screen Rect: (1780.0, 700.0, 10.0, 10.0) "
                                     "(from window rect: (10.0, 20.0, 10.0, 10.0))"});
}

TEST(TooltipPositioner, NoTargetOrNoScreen) {
  FakeScreens none;
  {
    StdoutCapture out;
    // A missing target gives an empty frame and the "no window" log line instead of a placement.
    EXPECT_EQ(TooltipPositioner::anchoredFrame(none, std::nullopt, QSizeF(210, 132), TooltipArrowEdge::top), QRectF());
    EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac][TooltipPositioner] containerView has no window (anchor may have "
                                       "been dismissed)"});
  }
  // No screen at all: the unclamped frame.
  StdoutCapture quiet;
  // With no screen to clamp against, top on (−50, 10, 20, 20) yields x −40 − 105 = −145 and y 10 +
  // 20 = 30. This call's log goes into the capture unchecked.
  EXPECT_EQ(TooltipPositioner::anchoredFrame(none, at({-50, 10, 20, 20}), QSizeF(210, 132), TooltipArrowEdge::top),
            QRectF(-145, 30, 210, 132));
  {
    StdoutCapture out;
    EXPECT_EQ(TooltipPositioner::centeredFrame(none, std::nullopt, QSizeF(210, 132)), QRectF());
    EXPECT_EQ(out.lines(),
              QStringList{"[ZQ-Mac][TooltipPositioner] Error: unable to resolve visible frame for centering"});
  }
}

TEST(TooltipPositioner, CenteredOnTheAnchorsScreenElseTheMain) {
  FakeScreens screens;
  screens.addScreen("main", QRect(0, 0, 1000, 800), QRect(0, 25, 1000, 775));
  screens.addScreen("right", QRect(1000, 0, 800, 600));
  // With no anchor the main screen's visible frame (0, 0, 1000, 775) is used, centred at (500,
  // 387.5).
  EXPECT_EQ(TooltipPositioner::centeredFrame(screens, std::nullopt, QSizeF(210, 132)),
            QRectF(500 - 105, 387.5 - 66, 210, 132));
  // (1500, 500) is on the second screen, whose frame x 1000…1800, y 200…800 centres at (1400,
  // 500).
  EXPECT_EQ(TooltipPositioner::centeredFrame(screens, QPointF(1500, 500), QSizeF(210, 132)),
            QRectF(1400 - 105, 500 - 66, 210, 132));
  EXPECT_EQ(TooltipPositioner::centeredFrame(screens, QPointF(-500, -500), QSizeF(210, 132)).x(), 395)
      << "an anchor on no screen: the main one";
}

TEST(TooltipPositioner, HoverFramePerPlacementAndMargin) {
  OneScreen s;
  const QSizeF size(100, 24);
  using P = HoverTooltipResolvedPlacement;
  struct Row {
    const char* what;
    P placement;
    QRectF anchor;
    QRectF expected;
  };
  // For anchor (400, 300, 40, 20) with gap 5, above sits at y 320 + 5 = 325 and below at 300 − 5 −
  // 24 = 271. Left sits at 400 − 5 − 100 = 295 and right at 440 + 5 = 445, with centring giving x
  // 370 and y 298. Out of bounds the frame is pulled 12 inside over the anchor, e.g. left at x 20
  // computes −85 and ends at 12.
  const Row rows[] = {
      {"above", P::above, {400, 300, 40, 20}, {370, 325, 100, 24}},
      {"below", P::below, {400, 300, 40, 20}, {370, 271, 100, 24}},
      {"left", P::left, {400, 300, 40, 20}, {295, 298, 100, 24}},
      {"right", P::right, {400, 300, 40, 20}, {445, 298, 100, 24}},
      {"left at the left edge: 12 in, over the anchor", P::left, {20, 300, 40, 20}, {12, 298, 100, 24}},
      {"right at the right edge", P::right, {950, 300, 40, 20}, {1000 - 12 - 100, 298, 100, 24}},
      {"above at the top: 12 below the visible top", P::above, {400, 760, 40, 10}, {370, 775 - 12 - 24, 100, 24}},
      {"below at the bottom", P::below, {400, 5, 40, 10}, {370, 12, 100, 24}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(TooltipPositioner::hoverFrame(s.screens, row.placement, std::nullopt, row.anchor, size), row.expected);
  }
}

TEST(TooltipPositioner, HoverScreenByTheAnchorsCentre) {
  FakeScreens screens;
  screens.addScreen("main", QRect(0, 0, 1000, 800));
  screens.addScreen("right", QRect(1000, 0, 800, 600));
  // Left of x 1005 on the second screen computes 900, clamped to 1000 + 12 = 1012. A centre x of
  // −290 is on no screen, so the main screen's margin turns −275 into 12.
  const QSizeF size(100, 24);
  // Next to the shared edge, on the second screen: kept inside the second screen's frame.
  EXPECT_EQ(TooltipPositioner::hoverFrame(screens, HoverTooltipResolvedPlacement::left, std::nullopt,
                                          QRectF(1005, 400, 20, 20), size)
                .x(),
            1012);
  // A centre on no screen: the main one.
  EXPECT_EQ(TooltipPositioner::hoverFrame(screens, HoverTooltipResolvedPlacement::right, std::nullopt,
                                          QRectF(-300, 400, 20, 20), size)
                .x(),
            12);
  // Unlike anchoredFrame, hoverFrame with no screen returns the bubble's size at the origin rather
  // than the unclamped frame.
  FakeScreens none;
  EXPECT_EQ(TooltipPositioner::hoverFrame(none, HoverTooltipResolvedPlacement::below, std::nullopt,
                                          QRectF(400, 300, 40, 20), size),
            QRectF(0, 0, 100, 24));
}

}  // namespace
}  // namespace zq
