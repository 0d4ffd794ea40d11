#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

#include "app/tooltips/HoverTooltipResolvedPlacement.h"
#include "app/tooltips/TooltipAnchorTarget.h"
#include "app/tooltips/TooltipArrowEdge.h"
#include "platform/desktop/Screens.h"

namespace zq {

// Window frames for tooltips, in the placement space (origin bottom-left of the main screen,
// y up), from the screens' visible frames. Pure apart from the log lines tagged
// "[ZQ-Mac][TooltipPositioner]". A zero rectangle means the frame could not be found.
class TooltipPositioner {
 public:
  // Between a hover bubble and its control, and between the bubble and the visible frame's edge.
  static constexpr double kHoverGap = 5;
  static constexpr double kHoverMargin = 12;

  // `size` centred on the visible frame of the screen holding `anchorCentre`, else of the main
  // screen; zero (and an error line) without any screen.
  static QRectF centeredFrame(const platform::Screens& screens, std::optional<QPointF> anchorCentre, QSizeF size);

  // A guided tooltip flush against its target on the side `edge` names, pushed back into the
  // visible frame of the screen holding the target's centre (else the main screen) without ever
  // changing sides. No target (the anchor is off screen) gives zero; no screen the unclamped frame.
  static QRectF anchoredFrame(const platform::Screens& screens, const std::optional<TooltipAnchorGeometry>& target,
                              QSizeF size, TooltipArrowEdge edge);

  // A hover bubble 5 away from `anchor` on the given side, kept 12 inside the visible frame of
  // `screen`, else of the screen whose frame holds the anchor's centre, else of the main screen.
  // Without any screen: the bubble's size at the origin.
  static QRectF hoverFrame(const platform::Screens& screens, HoverTooltipResolvedPlacement placement,
                           const std::optional<platform::ScreenInfo>& screen, QRectF anchor, QSizeF size);

  // "(x, y, width, height)", as the log lines print rectangles.
  static QString describe(const QRectF& rect);
};

}  // namespace zq
