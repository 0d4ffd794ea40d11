#pragma once

#include "app/ui/DynamicColor.h"

namespace zq {

// The filled primary button: a white label over a rounded fill of `backgroundColor`, slightly
// shrunk while pressed. A value; `StyledButton` paints it.
struct ProminentButtonStyle {
  DynamicColor backgroundColor;
  qreal cornerRadius = 0;

  static constexpr qreal kVerticalPadding = 4;
  static constexpr qreal kHorizontalPadding = 16;
  static constexpr qreal kPressedScale = 0.98;
  static constexpr qreal kDisabledOpacity = 0.1;

  // Opacity of `backgroundColor` behind the label.
  static qreal backgroundOpacity(bool enabled, bool pressed, bool hovered);
  // Opacity of the white label.
  static qreal labelOpacity(bool enabled);
  // Scale of the whole button about its centre; a disabled button never shrinks.
  static qreal scale(bool enabled, bool pressed);

  bool operator==(const ProminentButtonStyle&) const = default;
};

}  // namespace zq
