#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include "app/tooltips/TooltipArrowEdge.h"

namespace zq {

// The arrow of a tooltip card, in view coordinates (y down) of the rectangle it is drawn in.
class TooltipArrowPaths {
 public:
  // How far the arrow reaches out of the card, and how wide its base is.
  static constexpr qreal kDepth = 6;
  static constexpr qreal kBase = 15;

  // The arrow's rectangle size for an edge: 6 × 15 beside the card, 15 × 6 above or below it.
  static QSizeF size(TooltipArrowEdge edge);
  // The filled triangle, tip farthest from the card, closed along its base.
  static QPainterPath fill(TooltipArrowEdge edge, const QRectF& rect);
  // The two slanted sides only, each from the tip to one base corner: no line along the card.
  static QPainterPath border(TooltipArrowEdge edge, const QRectF& rect);
};

}  // namespace zq
