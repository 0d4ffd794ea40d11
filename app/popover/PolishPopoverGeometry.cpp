/*
 * Computes the bar's width from the measured main-button text and fixed parts. It places the bar
 * panel against the anchor and a screen's visible frame, and places the controls panel relative to
 * the bar panel. Each panel adds an 80-point transparent margin around its content.
 */
#include "app/popover/PolishPopoverGeometry.h"

#include <QFontMetricsF>
#include <cmath>

#include "app/ui/SystemFont.h"

namespace zq {

double PolishPopoverGeometry::textWidth(const QString& text) {
  const QFontMetricsF metrics(SystemFont::ofSize(int(kFontSize), QFont::Medium));
  // Partial pixels round up before the 20 points of insets are added.
  return std::ceil(metrics.horizontalAdvance(text)) + kButtonInsets;
}

double PolishPopoverGeometry::contentWidth(PolishPopoverPrimaryButtonStyle style) {
  double base = kIconOnlyWidth;
  if (style == PolishPopoverPrimaryButtonStyle::polishWriting) base = textWidth(QStringLiteral("Polish Writing"));
  if (style == PolishPopoverPrimaryButtonStyle::polish) base = textWidth(QStringLiteral("Polish"));
  // An icon-only bar is 20 + 45 + 10 = 75 points wide.
  return base + kIconButtonsWidth + kBarInsets;
}

QRectF PolishPopoverGeometry::popoverFrame(const QRectF& visibleFrame, PolishPopoverPrimaryButtonStyle style,
                                           QPointF anchor) {
  const double width = panelWidth(style);
  const double minX = visibleFrame.x();
  const double maxX = visibleFrame.x() + visibleFrame.width();
  double x = anchor.x() - width / 2;
  if (x < minX + kScreenInset) x = minX + kScreenInset;
  // The right clamp runs after the left one, so on a screen narrower than the panel the right edge
  // wins.
  if (maxX - kScreenInset < x + width) x = maxX - width - kScreenInset;
  // With y upwards, the panel's bottom lies 125 below the anchor, so the bar spans from 45 to 15
  // below it.
  double y = anchor.y() - (kBarHeight + kMargin) - kAnchorGap;
  // Near the bottom the panel flips above: y = anchor - 80 + 15 puts the bar's bottom edge 15
  // above the anchor.
  if (y < visibleFrame.y() + kScreenInset) y = anchor.y() - kMargin + kAnchorGap;
  return {x, y, width, kPanelHeight};
}

QRectF PolishPopoverGeometry::controlsFrame(const QRectF& barFrame, PolishPopoverPrimaryButtonStyle style) {
  // The two margins cancel, leaving contentWidth - 45; a 75-point bar gives x = 30.
  const double x = contentWidth(style) + kMargin - kControlsRightInset - kControlsButtonsWidth - kMargin;
  return {barFrame.x() + x, barFrame.y() + kControlsY, kControlsWidth, kControlsHeight};
}

QRectF PolishPopoverGeometry::recentred(const QRectF& current, PolishPopoverPrimaryButtonStyle style) {
  const double width = panelWidth(style);
  // Half the width change moves x the other way, so widening by 20 shifts x left by 10 and the
  // centre stays.
  return {current.x() - (width - current.width()) / 2, current.y(), width, kPanelHeight};
}

QRectF PolishPopoverGeometry::barRect(PolishPopoverPrimaryButtonStyle style) {
  return {kMargin, kMargin, contentWidth(style), kBarHeight};
}

QRectF PolishPopoverGeometry::cardRect() { return {kMargin, kMargin, kCardWidth, kCardHeight}; }

}  // namespace zq
