/*
 * Works out the panel buttons' colours from the palette: a base colour and opacity chosen by
 * prominence, scaled for the disabled or pressed state, and folded into the colour's alpha.
 */
#include "app/rewrite/OverlayButtonStyle.h"

#include "app/rewrite/OverlayPalette.h"

namespace zq {

namespace {
constexpr double kPlainFillOpacity = 0.1;
constexpr double kProminentDisabledOpacity = 0.35;
constexpr double kPlainDisabledOpacity = 0.04;
constexpr double kDisabledForegroundOpacity = 0.45;
}  // namespace

QColor OverlayButtonStyle::backgroundColor(const QPalette& palette, bool pressed) const {
  QColor fill = isProminent ? OverlayPalette::accent(palette) : OverlayPalette::primaryLabel(palette);
  double opacity = isProminent ? 1.0 : kPlainFillOpacity;
  // Disabled wins over pressed. A disabled plain button multiplies 0.1 by 0.04/0.1, ending at
  // 0.04; a disabled prominent one ends at 0.35; pressed gives 0.8, or 0.08 for plain.
  if (!isEnabled) {
    opacity *= isProminent ? kProminentDisabledOpacity : kPlainDisabledOpacity / kPlainFillOpacity;
  } else if (pressed) {
    opacity *= kPressedOpacity;
  }
  // Multiplied into the colour's own alpha, so a palette colour that is already translucent stays
  // proportionally fainter.
  fill.setAlphaF(fill.alphaF() * opacity);
  return fill;
}

QColor OverlayButtonStyle::foregroundColor(const QPalette& palette) const {
  QColor color = isProminent ? QColor(Qt::white) : OverlayPalette::primaryLabel(palette);
  // Sets the alpha outright instead of scaling it.
  if (!isEnabled) color.setAlphaF(kDisabledForegroundOpacity);
  return color;
}

QFont OverlayButtonStyle::font(const QFont& base) {
  QFont font = base;
  font.setPixelSize(kFontPixelSize);
  font.setWeight(QFont::Medium);
  return font;
}

}  // namespace zq
