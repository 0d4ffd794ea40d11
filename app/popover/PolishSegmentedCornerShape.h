#pragma once

#include <QPainterPath>
#include <QRectF>

namespace zq {

// A segment's outline: the first segment of a row rounds both leading corners, the last both
// trailing corners, a middle one none.
struct PolishSegmentedCornerShape {
  double radius = 8;
  bool isFirst = false;
  bool isLast = false;

  QPainterPath path(const QRectF& rect) const;
};

}  // namespace zq
