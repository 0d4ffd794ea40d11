/*
 * Lays out a diff line's piece widgets as a wrapping flow. Both static functions walk the same
 * measure closures under the same wrap rule: a piece starts a new row when it would pass the width
 * and its row is not empty. This keeps the height from sizeThatFits in step with the frames from
 * placeSubviews. The layout rebuilds the closures from its non-empty items on each heightForWidth,
 * sizeHint and setGeometry call, and setGeometry pairs the frames with those same items by index.
 */
#include "app/review/DiffSegmentFlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zq {

QSizeF DiffSegmentFlowLayout::sizeThatFits(std::optional<qreal> proposedWidth, const std::vector<Measure>& pieces,
                                           qreal rowSpacing, qreal columnSpacing) {
  // With no width on offer, every candidate fits, so all pieces stay on one row.
  const qreal maxWidth = proposedWidth.value_or(std::numeric_limits<qreal>::max());
  qreal x = 0;
  qreal rowHeight = 0;
  qreal heightAbove = 0;
  qreal widest = 0;
  for (const Measure& measure : pieces) {
    const QSizeF size = measure(maxWidth);
    const qreal candidate = x == 0 ? size.width() : x + columnSpacing + size.width();
    // A row wraps only when it already holds a piece, so a piece as wide as the offer still sits
    // alone on its row. Example: with maxWidth 100 and spacing 4, pieces 60 and 50 give 60+4+50 =
    // 114 > 100. The second piece starts row two with x = 50, and heightAbove becomes the first
    // row's height plus rowSpacing.
    if (candidate > maxWidth && x > 0) {
      widest = std::max(widest, x);
      heightAbove += rowHeight + rowSpacing;
      rowHeight = size.height();
      x = size.width();
    } else {
      rowHeight = std::max(rowHeight, size.height());
      x = candidate;
    }
  }
  // The width is the widest row, and the last row, still held in x, is counted too.
  return {std::max(widest, x), heightAbove + rowHeight};
}

std::vector<QRectF> DiffSegmentFlowLayout::placeSubviews(const QRectF& bounds, const std::vector<Measure>& pieces,
                                                         qreal rowSpacing, qreal columnSpacing) {
  std::vector<QRectF> frames;
  frames.reserve(pieces.size());
  const qreal maxWidth = bounds.width();
  qreal x = bounds.left();
  qreal y = bounds.top();
  qreal rowHeight = 0;
  for (const Measure& measure : pieces) {
    const QSizeF size = measure(maxWidth);
    // The same test as sizeThatFits, in bounds coordinates: x minus the left edge is the width the
    // row already uses.
    const qreal end = x == bounds.left() ? size.width() : (x - bounds.left()) + columnSpacing + size.width();
    if (end > maxWidth && x > bounds.left()) {
      x = bounds.left();
      y += rowHeight + rowSpacing;
      rowHeight = 0;
    } else if (x > bounds.left()) {
      x += columnSpacing;
    }
    // Each piece sits at its row's top with its own measured height, so shorter pieces leave space
    // below them in a tall row.
    frames.emplace_back(QPointF(x, y), size);
    x += size.width();
    rowHeight = std::max(rowHeight, size.height());
  }
  return frames;
}

DiffSegmentFlowLayout::DiffSegmentFlowLayout(qreal rowSpacing, qreal columnSpacing, QWidget* parent)
    : QLayout(parent), rowSpacing_(rowSpacing), columnSpacing_(columnSpacing) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
}

DiffSegmentFlowLayout::~DiffSegmentFlowLayout() {
  while (!items_.isEmpty()) delete items_.takeFirst();
}

void DiffSegmentFlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* DiffSegmentFlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* DiffSegmentFlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<DiffSegmentFlowLayout::Measure> DiffSegmentFlowLayout::measures() const {
  std::vector<Measure> list;
  for (QLayoutItem* item : items_) {
    // Hidden items are skipped both here and in setGeometry, so frames and items line up by index.
    if (item->isEmpty()) continue;
    // A piece widget is asked directly: its item would also work out minimum and maximum sizes
    // through the style for every piece of a long diff, which the flow never reads.
    list.push_back([item](qreal maxWidth) {
      QWidget* widget = item->widget();
      const QSize hint = widget ? widget->sizeHint() : item->sizeHint();
      const qreal width = std::min<qreal>(hint.width(), maxWidth);
      // heightForWidth takes an int, so the width is floored and clamped to the int range. The cap
      // matters because sizeHint offers the qreal maximum.
      const int whole = static_cast<int>(std::floor(std::min<qreal>(width, std::numeric_limits<int>::max())));
      qreal height = hint.height();
      if (widget && widget->hasHeightForWidth()) {
        height = widget->heightForWidth(whole);
      } else if (!widget && item->hasHeightForWidth()) {
        height = item->heightForWidth(whole);
      }
      return QSizeF(width, height);
    });
  }
  return list;
}

int DiffSegmentFlowLayout::heightForWidth(int width) const {
  return static_cast<int>(std::ceil(sizeThatFits(width, measures(), rowSpacing_, columnSpacing_).height()));
}

QSize DiffSegmentFlowLayout::sizeHint() const {
  return sizeThatFits(std::nullopt, measures(), rowSpacing_, columnSpacing_).toSize();
}

// Any width is allowed. The height is taken at one pixel, where each piece sits on its own row and
// wraps as narrowly as it can.
QSize DiffSegmentFlowLayout::minimumSize() const { return {0, heightForWidth(1)}; }

void DiffSegmentFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  std::vector<QLayoutItem*> visible;
  for (QLayoutItem* item : items_) {
    if (!item->isEmpty()) visible.push_back(item);
  }
  const std::vector<QRectF> frames = placeSubviews(rect, measures(), rowSpacing_, columnSpacing_);
  // Frames are fractional. toAlignedRect rounds each one outward to whole pixels, so a piece is
  // never given less than its measured size.
  for (size_t k = 0; k < visible.size(); ++k) visible[k]->setGeometry(frames[k].toAlignedRect());
}

}  // namespace zq
