/*
 * Computes where the overlay windows go and keeps no state. The review window is placed in three
 * steps: preferredReviewSize picks a size from the content's fitting size, initialReviewOrigin
 * centres it for the first frame, and deferredReviewFrame centres it again and pushes it inside
 * the visible frame. Accessibility rectangles go through the screens' top-left transform and are
 * kept only when usable. loaderOrigin puts the loader beside a selection or the pointer.
 */
#include "app/rewrite/OverlayGeometry.h"

#include <algorithm>
#include <cmath>

namespace zq {

using platform::maxX;
using platform::maxY;
using platform::minX;
using platform::minY;

// A fitting size that is non-finite or not positive becomes 480 by 320. On a 1440 by 900 visible
// frame the caps are clamp(1360, 480, 850) = 850 wide and 820 high, so a fitting size of 300 by
// 1000 gives 480 by 820. A screen narrower than 560 still allows 480, and without a screen only
// the 850 width cap applies.
QSizeF OverlayGeometry::preferredReviewSize(QSizeF fitting, const std::optional<platform::ScreenInfo>& screen) {
  const bool usable =
      std::isfinite(fitting.width()) && std::isfinite(fitting.height()) && fitting.width() > 0 && fitting.height() > 0;
  if (!usable) fitting = kReviewFallbackSize;
  double maxWidth = kReviewMaxWidth;
  double maxHeight = std::numeric_limits<double>::infinity();
  if (screen) {
    maxWidth = std::clamp(screen->visibleFrame.width() - kReviewScreenMargin, kReviewMinWidth, kReviewMaxWidth);
    maxHeight = std::max(screen->visibleFrame.height() - kReviewScreenMargin, 0.0);
  }
  const double width = std::min(std::max(fitting.width(), kReviewMinWidth), maxWidth);
  const double height = std::min(std::max(fitting.height(), 0.0), maxHeight);
  return QSizeF(width, height);
}

QPointF OverlayGeometry::initialReviewOrigin(QSizeF size, const std::optional<platform::ScreenInfo>& screen) {
  if (!screen) return kNoScreenOrigin;
  const QPointF centre = screen->visibleFrame.center();
  return QPointF(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
}

QRectF OverlayGeometry::deferredReviewFrame(QSizeF size, const std::optional<platform::ScreenInfo>& screen) {
  if (!screen) return QRectF(kNoScreenOrigin, size);
  const QRectF visible = screen->visibleFrame;
  QRectF frame(initialReviewOrigin(size, screen), size);
  // For a window 1000 high in a visible frame from 0 to 900, this test moves it to -100 and the
  // next moves it back to 0, so the lower edge wins.
  if (maxY(frame) > maxY(visible)) frame.moveTop(maxY(visible) - frame.height());
  if (minY(frame) < minY(visible)) frame.moveTop(minY(visible));
  if (maxX(frame) > maxX(visible)) frame.moveLeft(maxX(visible) - frame.width());
  if (minX(frame) < minX(visible)) frame.moveLeft(minX(visible));
  return frame;
}

QRectF OverlayGeometry::convertAccessibilityRectToScreen(const platform::Screens& screens, const ax::Rect& rect) {
  return screens.fromTopLeft(QRectF(rect.x, rect.y, rect.width, rect.height));
}

std::optional<QRectF> OverlayGeometry::validatedScreenRect(const platform::Screens& screens,
                                                           const std::optional<ax::Rect>& rect, double minimumSide) {
  if (!rect) return std::nullopt;
  const QRectF converted = convertAccessibilityRectToScreen(screens, *rect);
  const bool finite = std::isfinite(converted.x()) && std::isfinite(converted.y()) &&
                      std::isfinite(converted.width()) && std::isfinite(converted.height());
  if (!finite || converted.width() < minimumSide || converted.height() < minimumSide) return std::nullopt;
  if (!screens.screenContaining(converted.center())) return std::nullopt;
  return converted;
}

QPointF OverlayGeometry::loaderOrigin(LoaderSource source, QPointF anchor, const std::optional<QRectF>& selection,
                                      QPointF mouse, const QRectF& screenFrame) {
  const bool fromSelection = source == LoaderSource::selectionRect && selection;
  double x = anchor.x() - kLoaderWidth / 2;
  // In this y-up space the selection's maxY is its upper edge, so a selection-based loader sits 12
  // above it. A pointer-based loader ends 12 below the pointer: a pointer at y 500 gives y 476.
  double y = fromSelection ? maxY(*selection) + kLoaderDistance : mouse.y() - kLoaderDistance - kLoaderHeight;
  if (x < minX(screenFrame) + kLoaderScreenMargin) x = minX(screenFrame) + kLoaderScreenMargin;
  if (x + kLoaderWidth > maxX(screenFrame) - kLoaderScreenMargin) {
    x = maxX(screenFrame) - kLoaderWidth - kLoaderScreenMargin;
  }
  // A loader that would fall below the lower margin goes above the anchor. One that would pass the
  // upper margin goes below the selection, or keeps the pointer formula.
  if (y < minY(screenFrame) + kLoaderScreenMargin) y = anchor.y() + kLoaderDistance;
  if (y + kLoaderHeight > maxY(screenFrame) - kLoaderScreenMargin) {
    y = fromSelection ? minY(*selection) - kLoaderDistance - kLoaderHeight
                      : mouse.y() - kLoaderDistance - kLoaderHeight;
  }
  return QPointF(x, y);
}

}  // namespace zq
