/*
 * Computes tooltip window frames in a y-up placement space from the screens' visible frames. Each
 * public method picks a screen through platform::Screens and places the frame centred on that
 * screen or beside an anchor. anchoredFrame and hoverFrame then push the result back inside the
 * visible frame through clamped. Apart from log lines, each result depends only on the arguments.
 * centeredFrame and anchoredFrame return a default zero rectangle when they cannot resolve a
 * screen or target, and describe and number format rectangles for the log lines.
 */
#include "app/tooltips/TooltipPositioner.h"

#include "platform/foundation/LogLine.h"

namespace zq {

namespace {

using platform::maxX;
using platform::maxY;
using platform::minX;
using platform::minY;

// Corrects one side per axis, the minimum side first: something larger than the frame overflows
// on the side opposite the one it was aligned to.
QPointF clamped(QPointF origin, QSizeF size, const QRectF& frame, double margin) {
  double x = origin.x();
  double y = origin.y();
  // The else-if checks the max side only when the min side is fine. For example, with a frame
  // spanning x 0..100, margin 0 and a width of 150 at x = -10, the result is x = 0, and the box
  // overflows the right side by 50.
  if (x < minX(frame) + margin) {
    x = minX(frame) + margin;
  } else if (x + size.width() > maxX(frame) - margin) {
    x = maxX(frame) - size.width() - margin;
  }
  // Same rule for y; y grows upward here, so the min side is the bottom.
  if (y < minY(frame) + margin) {
    y = minY(frame) + margin;
  } else if (y + size.height() > maxY(frame) - margin) {
    y = maxY(frame) - size.height() - margin;
  }
  return {x, y};
}

// Values with no fractional part go through qint64, so 12.0 prints as "12.0". Other values use up
// to 12 significant digits, so 12.25 prints as "12.25".
QString number(double value) {
  // Whole numbers keep one decimal, as the original's rectangles print.
  if (value == double(qint64(value))) return QString::number(qint64(value)) + QStringLiteral(".0");
  return QString::number(value, 'g', 12);
}

}  // namespace

QString TooltipPositioner::describe(const QRectF& rect) {
  return QStringLiteral("(%1, %2, %3, %4)")
      .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

QRectF TooltipPositioner::centeredFrame(const platform::Screens& screens, std::optional<QPointF> anchorCentre,
                                        QSizeF size) {
  // With an anchor centre the lookup goes through screenContainingOrMain; without one it goes
  // straight to the main screen.
  const std::optional<platform::ScreenInfo> screen =
      anchorCentre ? screens.screenContainingOrMain(*anchorCentre) : screens.mainScreen();
  if (!screen) {
    logLine("[ZQ-Mac][TooltipPositioner] Error: unable to resolve visible frame for centering");
    return {};
  }
  const QRectF& visible = screen->visibleFrame;
  // The origin is the visible frame's centre minus half the size. For example, a visible frame of
  // (0, 0, 1440, 900) with a size of 300×200 gives (570, 350, 300, 200).
  return {visible.center().x() - size.width() / 2, visible.center().y() - size.height() / 2, size.width(),
          size.height()};
}

QRectF TooltipPositioner::anchoredFrame(const platform::Screens& screens,
                                        const std::optional<TooltipAnchorGeometry>& target, QSizeF size,
                                        TooltipArrowEdge edge) {
  if (!target) {
    logLine("[ZQ-Mac][TooltipPositioner] containerView has no window (anchor may have been dismissed)");
    return {};
  }
  const QRectF& s = target->screenRect;
  logLine(QStringLiteral("[ZQ-Mac][TooltipPositioner] Target Screen Rect: ") + describe(s) +
          QStringLiteral(" (from window rect: ") + describe(target->windowRect) + QStringLiteral(")"));
  const double w = size.width();
  const double h = size.height();
  QPointF origin;
  // Each case puts the tooltip flush against one side of the target and centres it on the other
  // axis. Because y is up, top sits at maxY and bottom below minY. For example, a target of (100,
  // 100, 40, 20) with a size of 80×30 on the top edge gives an origin of (80, 120).
  switch (edge) {
    case TooltipArrowEdge::leading:
      origin = {minX(s) - w, s.center().y() - h / 2};
      break;
    case TooltipArrowEdge::trailing:
      origin = {maxX(s), s.center().y() - h / 2};
      break;
    case TooltipArrowEdge::top:
      origin = {s.center().x() - w / 2, maxY(s)};
      break;
    case TooltipArrowEdge::bottom:
      origin = {s.center().x() - w / 2, minY(s) - h};
      break;
  }
  // The screen is chosen by the target's centre. Clamping uses margin 0 here, so the frame may
  // touch the visible edge.
  const std::optional<platform::ScreenInfo> screen = screens.screenContainingOrMain(s.center());
  if (!screen) return {origin, size};
  return {clamped(origin, size, screen->visibleFrame, 0), size};
}

QRectF TooltipPositioner::hoverFrame(const platform::Screens& screens, HoverTooltipResolvedPlacement placement,
                                     const std::optional<platform::ScreenInfo>& screen, QRectF anchor, QSizeF size) {
  const QPointF centre = anchor.center();
  // An explicitly passed screen wins; otherwise the screen is looked up by the anchor's centre.
  const std::optional<platform::ScreenInfo> chosen = screen ? screen : screens.screenContainingOrMain(centre);
  // Unlike the other methods, this keeps the size and returns it at (0, 0) rather than a zero
  // rectangle.
  if (!chosen) return {QPointF(0, 0), size};
  const double w = size.width();
  const double h = size.height();
  QPointF origin;
  // Placement works as in anchoredFrame but kHoverGap away from the anchor. For example, an anchor
  // of (200, 300, 20, 20) with a size of 100×24 placed above gives an origin of (160, 325).
  switch (placement) {
    case HoverTooltipResolvedPlacement::above:
      origin = {centre.x() - w / 2, maxY(anchor) + kHoverGap};
      break;
    case HoverTooltipResolvedPlacement::below:
      origin = {centre.x() - w / 2, minY(anchor) - h - kHoverGap};
      break;
    case HoverTooltipResolvedPlacement::left:
      origin = {minX(anchor) - w - kHoverGap, centre.y() - h / 2};
      break;
    case HoverTooltipResolvedPlacement::right:
      origin = {maxX(anchor) + kHoverGap, centre.y() - h / 2};
      break;
  }
  // Clamping only shifts along each axis, so near a screen edge the bubble can be pushed over its
  // own anchor.
  return {clamped(origin, size, chosen->visibleFrame, kHoverMargin), size};
}

}  // namespace zq
