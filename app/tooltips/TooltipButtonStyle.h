#pragma once

#include "app/ui/DynamicColor.h"

namespace zq {

// The two buttons of a tooltip card's footer.
enum class TooltipButtonVariant { primary, secondary };

// The look of a tooltip card's Back and Next/Close buttons: a 13 px semibold label on a 24 high
// rounded fill, 16 padding either side, slightly shrunk while pressed. No hover look. A value;
// `TooltipButton` paints it.
struct TooltipButtonStyle {
  TooltipButtonVariant variant = TooltipButtonVariant::primary;

  static constexpr int kLabelPixelSize = 13;
  static constexpr int kHeight = 24;
  static constexpr int kHorizontalPadding = 16;
  static constexpr qreal kCornerRadius = 6;
  static constexpr qreal kPressedScale = 0.97;
  static constexpr qreal kDisabledLabelFactor = 0.45;
  // Every change of the pressed or enabled state eases out over this time.
  static constexpr int kAnimationMs = 200;

  // The label colour at full strength: white at 0.95 on the primary fill, the secondary label
  // colour on the secondary one.
  DynamicColor labelColor() const;
  // The fill at opacity 1: the accent colour, or black.
  DynamicColor fillColor() const;
  // What the label colour's opacity is multiplied by.
  static qreal labelFactor(bool enabled) { return enabled ? 1.0 : kDisabledLabelFactor; }
  // Opacity of `fillColor` for a state; a disabled button shows no pressed look.
  qreal fillOpacity(bool enabled, bool pressed) const;
  static qreal scale(bool enabled, bool pressed) { return enabled && pressed ? kPressedScale : 1.0; }

  bool operator==(const TooltipButtonStyle&) const = default;
};

}  // namespace zq
