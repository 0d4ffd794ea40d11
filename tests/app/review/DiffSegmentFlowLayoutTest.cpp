/*
 * Checks the flow layout that places diff pieces in rows: its pure size and placement passes
 * against measure functions with known answers, then the widget layout with two DiffSegmentView
 * pieces. The passes take a gap between rows and a gap between pieces, 2 and 3 here.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "app/review/DiffSegmentFlowLayout.h"
#include "app/review/DiffSegmentView.h"
#include "app/ui/SystemFont.h"

namespace zq {
namespace {

using Measure = DiffSegmentFlowLayout::Measure;

// A piece of natural width `w` and one line of height `h`; narrower offers wrap it into as many
// lines as it needs.
Measure piece(qreal w, qreal h) {
  return [w, h](qreal maxWidth) {
    if (w <= maxWidth) return QSizeF(w, h);
    // A piece wider than the offer wraps: 250 at 100 gives ceil(2.5) = 3 lines, so 100 by 30.
    const int lines = static_cast<int>(std::ceil(w / maxWidth));
    return QSizeF(maxWidth, h * lines);
  };
}

TEST(DiffSegmentFlowLayout, SizePasses) {
  struct Row {
    const char* name;
    std::optional<qreal> proposal;
    std::vector<Measure> pieces;
    QSizeF expected;
  };
  // Widths add 3 between pieces and heights 2 between rows: 60 + 3 + 50 = 113 exceeds 100, so the
  // 50 moves down and the size is 60 by 10 + 2 + 14. With no proposal every piece shares one row,
  // 570 + 6 wide and 12 tall.
  const std::vector<Row> rows = {
      {"no pieces", 100, {}, {0, 0}},
      {"no proposal: one row", std::nullopt, {piece(40, 10), piece(500, 12), piece(30, 8)}, {570 + 2 * 3, 12}},
      {"fits one row", 100, {piece(40, 10), piece(50, 10)}, {90 + 3, 10}},
      {"wraps to a second row", 100, {piece(60, 10), piece(50, 14)}, {60, 10 + 2 + 14}},
      {"overwide piece takes its own rows",
       100,
       {piece(30, 10), piece(250, 10), piece(20, 10)},
       {100, 10 + 2 + 30 + 2 + 10}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DiffSegmentFlowLayout::sizeThatFits(row.proposal, row.pieces, 2, 3), row.expected) << row.name;
  }
}

TEST(DiffSegmentFlowLayout, PlacementPass) {
  const std::vector<Measure> pieces = {piece(30, 10), piece(250, 10), piece(20, 12), piece(60, 10)};
  // Rows start at y 7: the 250 piece gets its own row at 7 + 10 + 2 = 19, the next row starts at
  // 19 + 30 + 2 = 51, and the 60 piece sits at x 5 + 20 + 3 = 28.
  const auto frames = DiffSegmentFlowLayout::placeSubviews(QRectF(5, 7, 100, 200), pieces, 2, 3);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], QRectF(5, 7, 30, 10));
  EXPECT_EQ(frames[1], QRectF(5, 19, 100, 30));  // measured at the whole width, wrapped in three lines
  EXPECT_EQ(frames[2], QRectF(5, 51, 20, 12));
  EXPECT_EQ(frames[3], QRectF(28, 51, 60, 10));  // top-aligned beside the taller piece
}

TEST(DiffSegmentFlowLayout, LaysOutRealPiecesWithoutGaps) {
  QWidget row;
  auto* flow = new DiffSegmentFlowLayout(2, 0, &row);
  const QFont font = SystemFont::ofSize(13);
  auto* a = new DiffSegmentView({QUuid::createUuid(), DiffSegment::unchanged("The "), {}, {}}, font, &row);
  auto* b = new DiffSegmentView({QUuid::createUuid(), DiffSegment::added("dog"), {}, {}}, font, &row);
  flow->addWidget(a);
  flow->addWidget(b);
  row.resize(300, flow->heightForWidth(300));
  row.show();
  flow->setGeometry(row.rect());
  // The pieces touch: QRect::right() is the last pixel inside, so b begins at right() + 1.
  EXPECT_EQ(a->geometry().right() + 1, b->geometry().left());
  EXPECT_EQ(a->geometry().top(), b->geometry().top());
  // Only the added piece carries the click hint.
  EXPECT_EQ(b->toolTip(), "Click to see original text");
  EXPECT_TRUE(a->toolTip().isEmpty());
}

}  // namespace
}  // namespace zq
