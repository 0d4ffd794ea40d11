/*
 * Both methods walk the pieces with the same wrap rule, measuring each against the full width;
 * sizeThatFits returns only the extent, placeSubviews the frames.
 */
#include "app/activity/FlowLayout.h"

#include <algorithm>
#include <limits>

namespace zq {

QSizeF FlowLayout::sizeThatFits(std::optional<qreal> proposedWidth, const std::vector<Measure>& pieces) const {
  constexpr qreal kLargest = std::numeric_limits<qreal>::max();
  const qreal available = proposedWidth.value_or(kLargest);
  qreal x = 0, y = 0, rowHeight = 0, totalHeight = 0;
  for (const Measure& measure : pieces) {
    const QSizeF size = measure(available);
    // Example: width 100, spacing 4, pieces 60 and 50 wide: x is 64 after the first, 64 + 50
    // exceeds 100, so the second starts a row one row height plus vertical spacing down.
    if (x + size.width() > available) {
      y += rowHeight + verticalSpacing_;
      x = 0;
      rowHeight = 0;
    }
    x += size.width() + horizontalSpacing_;
    rowHeight = std::max(rowHeight, size.height());
    totalHeight = std::max(totalHeight, y + rowHeight);
  }
  // x carries one trailing spacing, removed here; the clamp turns an empty list's negative width
  // into 0.
  const qreal width = proposedWidth ? *proposedWidth : std::clamp(x - horizontalSpacing_, qreal(0), kLargest);
  return {width, totalHeight};
}

std::vector<QRectF> FlowLayout::placeSubviews(const QRectF& bounds, const std::vector<Measure>& pieces) const {
  std::vector<QRectF> frames;
  frames.reserve(pieces.size());
  qreal x = bounds.left(), y = bounds.top(), rowHeight = 0;
  for (const Measure& measure : pieces) {
    const QSizeF size = measure(bounds.width());
    if (x + size.width() > bounds.right()) {
      x = bounds.left();
      y += rowHeight + verticalSpacing_;
      rowHeight = 0;
    }
    frames.emplace_back(QPointF(x, y), size);
    x += size.width() + horizontalSpacing_;
    rowHeight = std::max(rowHeight, size.height());
  }
  return frames;
}

}  // namespace zq
