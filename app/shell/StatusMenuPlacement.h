#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace zq {

// Where the status menu pops up, in global coordinates with the origin at the top-left (the
// window system's space). Pure, so every case can be checked without a tray.
class StatusMenuPlacement {
 public:
  struct Screen {
    QRect geometry;           // the whole screen
    QRect availableGeometry;  // less panels and docks
  };

  // The menu's top-left corner. With the icon's rectangle: below it, or above it when the icon
  // sits in the lower half of its screen, left edges aligned. Without one: at the pointer,
  // opening away from the screen's right and bottom edges when it would not fit. Always inside
  // the available geometry of the screen that holds the icon (or the pointer), as far as the
  // menu's size allows.
  static QPoint topLeft(const QSize& menuSize, const std::optional<QRect>& iconRect, const QPoint& pointer,
                        const QList<Screen>& screens);

  // The screen holding `point`, else the nearest one; nothing when there is no screen.
  static std::optional<Screen> screenFor(const QPoint& point, const QList<Screen>& screens);
};

}  // namespace zq
