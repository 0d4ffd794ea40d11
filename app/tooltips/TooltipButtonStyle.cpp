/*
 * Maps a button variant and its state to colours and fill opacities. The primary variant has an
 * accent fill under a near-white label. The secondary variant has a faint black fill under the
 * system secondary label colour.
 */
#include "app/tooltips/TooltipButtonStyle.h"

#include "app/ui/SystemColors.h"

namespace zq {

namespace {
constexpr qreal kPrimaryLabelOpacity = 0.95;
// Fill opacities: enabled, pressed, disabled.
constexpr qreal kPrimaryFill[] = {1.0, 0.8, 0.35};
constexpr qreal kSecondaryFill[] = {0.05, 0.08, 0.02};
}  // namespace

DynamicColor TooltipButtonStyle::labelColor() const {
  if (variant == TooltipButtonVariant::primary)
    return DynamicColor(DynamicColor::rgb(255, 255, 255, kPrimaryLabelOpacity));
  return SystemColors::secondary();
}

DynamicColor TooltipButtonStyle::fillColor() const {
  if (variant == TooltipButtonVariant::primary) return SystemColors::accent();
  return DynamicColor(QColor(0, 0, 0));
}

qreal TooltipButtonStyle::fillOpacity(bool enabled, bool pressed) const {
  const qreal* table = variant == TooltipButtonVariant::primary ? kPrimaryFill : kSecondaryFill;
  // Disabled wins over pressed: a disabled secondary button gets 0.02 whatever its pressed state.
  if (!enabled) return table[2];
  return pressed ? table[1] : table[0];
}

}  // namespace zq
