#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

#include "platform/ax/Value.h"
#include "platform/desktop/Screens.h"

namespace zq {

// Placement arithmetic of the overlay windows, in the placement space (origin bottom-left of the
// main screen, y upwards). Pure functions: the engine reads screens and the pointer, asks these,
// and converts the answers once at the window boundary.
class OverlayGeometry {
 public:
  OverlayGeometry() = delete;

  // Review window.
  static constexpr double kReviewMinWidth = 480;
  static constexpr double kReviewMaxWidth = 850;
  static constexpr double kReviewScreenMargin = 80;
  static constexpr QSizeF kReviewFallbackSize{480, 320};
  static constexpr QPointF kNoScreenOrigin{200, 200};

  // Loader.
  static constexpr double kLoaderWidth = 36;
  static constexpr double kLoaderHeight = 12;
  static constexpr double kLoaderScreenMargin = 16;
  static constexpr double kLoaderDistance = 12;
  static constexpr double kLoaderMinimumSide = 2;

  enum class LoaderSource { selectionRect, mouse };

  // The review window's size for content of the given fitting size on the screen.
  static QSizeF preferredReviewSize(QSizeF fitting, const std::optional<platform::ScreenInfo>& screen);
  // The first frame: centred in the visible frame without clamping, or at 200, 200.
  static QPointF initialReviewOrigin(QSizeF size, const std::optional<platform::ScreenInfo>& screen);
  // The final frame: centred in the visible frame and kept inside it, top, bottom, right, left in
  // that order (bottom and left win on a window larger than the visible frame).
  static QRectF deferredReviewFrame(QSizeF size, const std::optional<platform::ScreenInfo>& screen);

  // An accessibility rectangle (top-left space) in the placement space. Every screen shares the
  // one transform, so a rectangle on a screen not level with the main one lands where it is.
  static QRectF convertAccessibilityRectToScreen(const platform::Screens& screens, const ax::Rect& rect);
  // The converted rectangle when it is finite, at least minimumSide on both sides and its
  // midpoint lies on a screen.
  static std::optional<QRectF> validatedScreenRect(const platform::Screens& screens,
                                                   const std::optional<ax::Rect>& rect, double minimumSide);
  // Bottom-left corner of the loader, clamped to the screen's full frame.
  static QPointF loaderOrigin(LoaderSource source, QPointF anchor, const std::optional<QRectF>& selection,
                              QPointF mouse, const QRectF& screenFrame);
};

}  // namespace zq
