/*
 * Checks FlowLayout and SidebarSwipe against fixed cases. FlowLayout is checked two ways.
 * sizeThatFits measures a row of pieces for an optional width. placeSubviews gives the frames for
 * a given rectangle, and both must make the same wrapping choices. SidebarSwipe is driven through
 * open, dragChanged and dragEnded, and its offset, open state and delete opacity are read back
 * after each step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/activity/FlowLayout.h"
#include "app/activity/SidebarSwipe.h"

namespace zq {
namespace {

using Measure = FlowLayout::Measure;

// A piece of natural width `w`, one line of height `h`; a narrower offer wraps it into lines.
Measure piece(qreal w, qreal h) {
  // Offered width is whatever the layout grants this piece; the piece answers with the size it
  // would take there.
  return [w, h](qreal offered) {
    if (w <= offered) return QSizeF(w, h);
    // Wrapping keeps the area roughly constant. For example, a 250-wide piece offered 100 takes
    // ceil(2.5) = 3 lines: 100 by 30 when h is 10.
    return QSizeF(offered, h * std::ceil(w / offered));
  };
}

// Cannot shrink: always its own width.
Measure rigid(qreal w, qreal h) {
  return [w, h](qreal) { return QSizeF(w, h); };
}

TEST(FlowLayout, Measuring) {
  // The first argument is the gap between pieces on a row and the second the gap between rows, as
  // the 35 = 10 + 5 + 20 check below shows.
  const FlowLayout flow(0, 2);
  struct Case {
    const char* name;
    std::optional<qreal> proposal;
    std::vector<Measure> pieces;
    QSizeF expected;
  };
  const std::vector<Case> cases = {
      {"no pieces, a proposal", 100, {}, {100, 0}},
      {"no pieces, no proposal", std::nullopt, {}, {0, 0}},
      {"no proposal: one row as wide as its pieces", std::nullopt, {piece(40, 10), piece(500, 12)}, {540, 12}},
      {"fits one row", 100, {piece(40, 10), piece(60, 14)}, {100, 14}},
      {"wraps", 100, {piece(60, 10), piece(50, 14)}, {100, 10 + 2 + 14}},
      {"a first piece wider than the row starts one spacing low", 100, {rigid(150, 10)}, {100, 2 + 10}},
      {"a long text wraps within the row", 100, {piece(30, 10), piece(250, 10)}, {100, 10 + 2 + 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(flow.sizeThatFits(c.proposal, c.pieces), c.expected) << c.name;

  const FlowLayout spaced(5, 2);
  EXPECT_EQ(spaced.sizeThatFits(std::nullopt, {piece(10, 10), piece(20, 10)}), QSizeF(35, 10)) << "no trailing spacing";
}

TEST(FlowLayout, PlacingMakesTheSameDecisions) {
  const FlowLayout flow(0, 2);
  // Trace at width 100: the 30 piece starts row one. The 250 piece cannot fit the remaining 70, so
  // it takes row two at y 7+10+2 = 19 as 100 by 30. The 20 piece opens row three at 19+30+2 = 51,
  // and the 60 piece joins it at x 25.
  const std::vector<Measure> pieces = {piece(30, 10), piece(250, 10), piece(20, 12), piece(60, 10)};
  const auto frames = flow.placeSubviews(QRectF(5, 7, 100, 200), pieces);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], QRectF(5, 7, 30, 10));
  EXPECT_EQ(frames[1], QRectF(5, 19, 100, 30));
  EXPECT_EQ(frames[2], QRectF(5, 51, 20, 12));
  EXPECT_EQ(frames[3], QRectF(25, 51, 60, 10));
  // Height runs from the top at 7 to the bottom of the tallest piece on the last row, which is 12
  // high.
  EXPECT_EQ(flow.sizeThatFits(100, pieces).height(), 51 - 7 + 12);

  const auto overwide = flow.placeSubviews(QRectF(0, 0, 100, 100), {rigid(150, 10)});
  EXPECT_EQ(overwide[0].topLeft(), QPointF(0, 2));
}

TEST(SidebarSwipe, DragsAndReleases) {
  struct Case {
    const char* name;
    bool startOpen;
    qreal translation;
    qreal offsetWhileDragging;
    bool openAfter;
  };
  // A closed row opens only past -40 and is pinned between -70 and 0 while dragging. An open row
  // closes only past +20.
  const std::vector<Case> cases = {
      {"-30 springs back", false, -30, -30, false},
      {"-50 opens", false, -50, -50, true},
      {"-200 stops at -70 and opens", false, -200, -70, true},
      {"right on a closed row moves nothing", false, 40, 0, false},
      {"exactly -40 keeps it closed", false, -40, -40, false},
      {"+25 closes an open row", true, 25, 25, false},
      {"+10 leaves an open row open", true, 10, 10, true},
      {"-10 leaves an open row open", true, -10, -10, true},
      {"exactly 20 leaves an open row open", true, 20, 20, true},
  };
  for (const Case& c : cases) {
    SidebarSwipe swipe;
    if (c.startOpen) swipe.open();
    swipe.dragChanged(c.translation);
    EXPECT_EQ(swipe.dragOffset(), c.offsetWhileDragging) << c.name;
    swipe.dragEnded(c.translation);
    EXPECT_EQ(swipe.isSwipedOpen(), c.openAfter) << c.name;
    EXPECT_EQ(swipe.dragOffset(), c.openAfter ? SidebarSwipe::kOpenOffset : 0) << c.name;
  }
  SidebarSwipe partly;
  partly.dragChanged(-30);
  // Opacity grows with how far the row is dragged: 30 of the 70 points gives 30/70.
  EXPECT_DOUBLE_EQ(partly.deleteOpacity(), 30.0 / 70.0);
}

}  // namespace
}  // namespace zq
