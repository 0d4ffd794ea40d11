#include "platform/desktop/TemplateTint.h"

#include <cmath>

namespace zq::platform {

namespace {

const QColor kDarkGlyph(0, 0, 0);
const QColor kLightGlyph(255, 255, 255);

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double perceivedLightness(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  const double luminance = 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
  const double lightness =
      luminance <= 216.0 / 24389.0 ? luminance * 24389.0 / 27.0 : 116.0 * std::cbrt(luminance) - 16.0;
  return lightness / 100.0;
}

TemplateTint templateTintFor(const TrayBackdrop& backdrop) {
  if (backdrop.foreground && backdrop.foreground->isValid()) return {*backdrop.foreground, std::nullopt};
  if (backdrop.background && backdrop.background->isValid()) {
    // Whichever glyph stands further from the panel; black and white keep at least half the scale
    // between glyph and panel, whatever the panel.
    const double panel = perceivedLightness(*backdrop.background);
    return {panel >= 0.5 ? kDarkGlyph : kLightGlyph, std::nullopt};
  }
  return {kLightGlyph, kDarkGlyph};
}

}  // namespace zq::platform
