/*
 * Traces a segment's outline clockwise on screen, starting on the top edge, using straight edges
 * and quarter arcs of the given radius only on the sides that round. With neither flag set, the
 * result is a plain rectangle.
 */
#include "app/popover/PolishSegmentedCornerShape.h"

namespace zq {

QPainterPath PolishSegmentedCornerShape::path(const QRectF& rect) const {
  // A zero radius on a side skips both of its arcs, so the straight edges meet at square corners.
  const double l = isFirst ? radius : 0;
  const double r = isLast ? radius : 0;
  const double minX = rect.left();
  const double maxX = rect.right();
  const double minY = rect.top();
  const double maxY = rect.bottom();
  QPainterPath path;
  path.moveTo(minX + l, minY);
  path.lineTo(maxX - r, minY);
  // Qt's arcs run counter-clockwise in degrees from three o'clock, with y downwards on screen.
  if (r > 0) path.arcTo(QRectF(maxX - 2 * r, minY, 2 * r, 2 * r), 90, -90);
  path.lineTo(maxX, maxY - r);
  if (r > 0) path.arcTo(QRectF(maxX - 2 * r, maxY - 2 * r, 2 * r, 2 * r), 0, -90);
  path.lineTo(minX + l, maxY);
  if (l > 0) path.arcTo(QRectF(minX, maxY - 2 * l, 2 * l, 2 * l), 270, -90);
  path.lineTo(minX, minY + l);
  if (l > 0) path.arcTo(QRectF(minX, minY, 2 * l, 2 * l), 180, -90);
  path.closeSubpath();
  return path;
}

}  // namespace zq
