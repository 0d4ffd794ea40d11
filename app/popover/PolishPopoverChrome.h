#pragma once

#include <QPainter>
#include <QRectF>

namespace zq {

// The look the bar and the card share: a rounded translucent fill with a faint outline and two
// soft shadows below it.
class PolishPopoverChrome {
 public:
  static constexpr double kCornerRadius = 10;
  static constexpr double kOutlineOpacity = 0.05;

  PolishPopoverChrome() = delete;

  static void paint(QPainter& painter, const QRectF& rect, const QPalette& palette);
};

}  // namespace zq
