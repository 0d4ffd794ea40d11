/*
 * Builds a tooltip arrow as painter paths inside its bounding rectangle. A shared helper picks the
 * three triangle points for the edge. `fill` closes those points into a triangle. `border` strokes
 * only the two sides that meet at the tip. `size` gives the rectangle those paths are meant for,
 * deep along the axis that points away from the card.
 */
#include "app/tooltips/TooltipArrowPaths.h"

#include <array>

namespace zq {

namespace {

// The tip and the two base corners, in the order the filled triangle is drawn: first corner,
// tip, second corner.
std::array<QPointF, 3> corners(TooltipArrowEdge edge, const QRectF& r) {
  const qreal minX = r.left(), maxX = r.right(), minY = r.top(), maxY = r.bottom();
  const qreal midX = r.center().x(), midY = r.center().y();
  switch (edge) {
    case TooltipArrowEdge::leading:
      // Base on the left side and tip at the right middle: in a 6 × 15 rectangle at the origin the
      // points are (0,0), (6,7.5), (0,15).
      return {QPointF(minX, minY), QPointF(maxX, midY), QPointF(minX, maxY)};
    case TooltipArrowEdge::trailing:
      return {QPointF(maxX, minY), QPointF(minX, midY), QPointF(maxX, maxY)};
    case TooltipArrowEdge::top:
      return {QPointF(minX, minY), QPointF(midX, maxY), QPointF(maxX, minY)};
    case TooltipArrowEdge::bottom:
      return {QPointF(minX, maxY), QPointF(midX, minY), QPointF(maxX, maxY)};
  }
  // Reached only for a value outside the enum; three default (0,0) points give an empty triangle.
  return {};
}

}  // namespace

QSizeF TooltipArrowPaths::size(TooltipArrowEdge edge) {
  return isHorizontal(edge) ? QSizeF(kDepth, kBase) : QSizeF(kBase, kDepth);
}

QPainterPath TooltipArrowPaths::fill(TooltipArrowEdge edge, const QRectF& rect) {
  const auto [first, tip, second] = corners(edge, rect);
  QPainterPath path(first);
  path.lineTo(tip);
  path.lineTo(second);
  path.closeSubpath();
  return path;
}

QPainterPath TooltipArrowPaths::border(TooltipArrowEdge edge, const QRectF& rect) {
  const auto [first, tip, second] = corners(edge, rect);
  QPainterPath path(tip);
  path.lineTo(first);
  // `moveTo` starts a second subpath, so no line runs between the two base corners and the side
  // against the card stays open.
  path.moveTo(tip);
  path.lineTo(second);
  return path;
}

}  // namespace zq
