/*
 * Derives the overlay colours from a QPalette; only panelStroke and systemBlue ignore it. Alpha is
 * set on copies of the palette's colours, so the palette itself is left unchanged.
 */
#include "app/rewrite/OverlayPalette.h"

namespace zq {

namespace {
// A window colour whose HSL lightness is below 128 counts as dark, so 128 itself counts as light.
constexpr int kDarkLightnessLimit = 128;
constexpr double kSecondaryLabelOpacity = 0.6;
}  // namespace

bool OverlayPalette::isDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < kDarkLightnessLimit;
}

QColor OverlayPalette::accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }

QColor OverlayPalette::panelFill(const QPalette& palette, bool translucent) {
  QColor fill = palette.color(QPalette::Window);
  if (translucent) fill.setAlphaF(kPanelOpacity);
  return fill;
}

QColor OverlayPalette::panelStroke() {
  QColor stroke(Qt::white);
  stroke.setAlphaF(kStrokeOpacity);
  return stroke;
}

QColor OverlayPalette::primaryLabel(const QPalette& palette) { return palette.color(QPalette::WindowText); }

QColor OverlayPalette::secondaryLabel(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(kSecondaryLabelOpacity);
  return color;
}

QColor OverlayPalette::systemBlue() { return QColor(0, 122, 255); }

}  // namespace zq
