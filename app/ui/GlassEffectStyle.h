#pragma once

#include "app/ui/DynamicColor.h"

namespace zq {

// The translucent backgrounds of floating windows and panels. Linux gives no blur to an ordinary
// window, so each style is a translucent fill painted over what the window already shows.
enum class GlassEffectStyle {
  primaryPanel,    // heads-up window: the review window, loaders
  secondaryPanel,  // sidebar
  underlay,        // under-window background
  standardWindow,  // menu
};

// The fill of a style, light and dark.
const DynamicColor& glassFill(GlassEffectStyle style);

}  // namespace zq
