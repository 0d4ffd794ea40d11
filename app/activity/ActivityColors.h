#pragma once

#include <QColor>
#include <QPalette>

#include "app/ui/DynamicColor.h"

namespace zq {

// The activity window's colours: black in the light look and white in the dark one, at fixed
// opacities, resolved each time they are painted.
class ActivityColors {
 public:
  static constexpr qreal kPrimaryText = 0.85;
  static constexpr qreal kSecondaryText = 0.55;
  static constexpr qreal kBorder = 0.12;

  // Black (light) or white (dark) at `opacity`.
  static DynamicColor ink(qreal opacity);
  // A different opacity in each look.
  static DynamicColor ink(qreal lightOpacity, qreal darkOpacity);
  static QColor resolve(const DynamicColor& colour, const QPalette& palette) { return colour.resolve(palette); }

  static DynamicColor hoverFill() { return ink(0.06, 0.05); }
  static DynamicColor hairline() { return ink(0.08, 0.05); }
};

}  // namespace zq
