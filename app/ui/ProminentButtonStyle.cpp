/*
 * Maps a prominent button's enabled, pressed and hovered state to its background and label
 * opacities and its press scale.
 */
#include "app/ui/ProminentButtonStyle.h"

namespace zq {

qreal ProminentButtonStyle::backgroundOpacity(bool enabled, bool pressed, bool hovered) {
  // Disabled wins first, and pressed beats hovered.
  if (!enabled) return kDisabledOpacity;
  if (pressed) return 0.85;
  if (hovered) return 0.9;
  return 1.0;
}

qreal ProminentButtonStyle::labelOpacity(bool enabled) { return enabled ? 1.0 : kDisabledOpacity; }

qreal ProminentButtonStyle::scale(bool enabled, bool pressed) { return enabled && pressed ? kPressedScale : 1.0; }

}  // namespace zq
