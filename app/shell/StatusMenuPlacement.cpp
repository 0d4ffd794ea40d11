/*
 * Computes where the status menu's top-left corner goes, from the menu size, the icon's rectangle
 * or the pointer, and the screen list. screenFor picks the screen that contains the reference
 * point, or else the nearest one by squared distance. topLeft starts below or above the icon, or
 * at the pointer flipped away from the right and bottom edges. It then clamps both axes into that
 * screen's available area with clampSpan.
 */
#include "app/shell/StatusMenuPlacement.h"

#include <algorithm>
#include <limits>

namespace zq {

namespace {

// Distance from `point` to the nearest point of `rect` (0 inside).
qint64 squaredDistance(const QPoint& point, const QRect& rect) {
  // QRect::right() is the last column inside the rectangle, so a point on it is at distance 0;
  // qint64 keeps the squares of large offsets from overflowing.
  const qint64 dx = point.x() < rect.left() ? rect.left() - point.x() : std::max(0, point.x() - rect.right());
  const qint64 dy = point.y() < rect.top() ? rect.top() - point.y() : std::max(0, point.y() - rect.bottom());
  return dx * dx + dy * dy;
}

// Keeps [start, start + length) inside [low, high); when it cannot fit, the start wins.
int clampSpan(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

std::optional<StatusMenuPlacement::Screen> StatusMenuPlacement::screenFor(const QPoint& point,
                                                                          const QList<Screen>& screens) {
  std::optional<Screen> best;
  qint64 bestDistance = std::numeric_limits<qint64>::max();
  for (const Screen& screen : screens) {
    const qint64 distance = squaredDistance(point, screen.geometry);
    // The comparison is strict, so on a tie, such as a point inside two overlapping screens, the
    // first screen in the list wins.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = screen;
    }
  }
  return best;
}

QPoint StatusMenuPlacement::topLeft(const QSize& menuSize, const std::optional<QRect>& iconRect, const QPoint& pointer,
                                    const QList<Screen>& screens) {
  const QPoint reference = iconRect ? iconRect->center() : pointer;
  QPoint position;
  if (iconRect) {
    position.setX(iconRect->left());
    position.setY(iconRect->bottom() + 1);
  } else {
    position = pointer;
  }
  const std::optional<Screen> screen = screenFor(reference, screens);
  if (!screen) return position;
  // An invalid available area falls back to the whole screen.
  const QRect available = screen->availableGeometry.isValid() ? screen->availableGeometry : screen->geometry;
  // This is an exclusive edge, unlike QRect::right(): left 0 and width 1920 give 1920, which
  // matches clampSpan's half-open range.
  const int availableRight = available.left() + available.width();
  const int availableBottom = available.top() + available.height();

  if (iconRect) {
    // A tray at the bottom of the screen: open upwards, like the panel's own menus.
    if (iconRect->center().y() >= screen->geometry.center().y()) position.setY(iconRect->top() - menuSize.height());
  } else {
    if (position.x() + menuSize.width() > availableRight) position.setX(pointer.x() - menuSize.width());
    if (position.y() + menuSize.height() > availableBottom) position.setY(pointer.y() - menuSize.height());
  }
  // Example: x 1800, width 300, available 0 to 1920 gives min(1800, 1620) = 1620; a menu wider
  // than the area gets the left edge.
  position.setX(clampSpan(position.x(), menuSize.width(), available.left(), availableRight));
  position.setY(clampSpan(position.y(), menuSize.height(), available.top(), availableBottom));
  return position;
}

}  // namespace zq
