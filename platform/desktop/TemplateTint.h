#pragma once

#include <QColor>
#include <optional>

namespace zq::platform {

// What the tray lets us know about the place our icon sits in.
struct TrayBackdrop {
  // The colour the tray asks symbolic icons to be drawn in (system tray specification 0.4).
  std::optional<QColor> foreground;
  // The colour of the panel right behind the icon, when it could be read.
  std::optional<QColor> background;
};

// How a template image (a shape in one colour) is painted: the shape in `glyph`, ringed by a thin
// `halo` when one is set.
struct TemplateTint {
  QColor glyph;
  std::optional<QColor> halo;

  bool operator==(const TemplateTint& other) const = default;
};

// The tint that reads on the backdrop. A colour the tray publishes wins; else the glyph is dark on a
// light panel and light on a dark one; knowing neither (a StatusNotifierItem host paints a
// background it does not tell), a light glyph in a dark halo, which reads on both.
TemplateTint templateTintFor(const TrayBackdrop& backdrop);

// Lightness as the eye sees it, 0 (black) to 1 (white): CIE L* over 100. The HSL lightness would
// call pure blue and pure yellow equally light.
double perceivedLightness(const QColor& colour);

}  // namespace zq::platform
