/*
 * Turns a button's state into the subtle style's opacities; disabled wins over pressed, and
 * pressed wins over hovered.
 */
#include "app/ui/SubtleButtonStyle.h"

#include <algorithm>

namespace zq {

qreal SubtleButtonStyle::backgroundOpacity(bool enabled, bool pressed, bool hovered) const {
  if (!enabled) return kDisabledBackgroundOpacity;
  // An active button is raised to its floor: the default pressed opacity of 0.1 becomes max(0.1,
  // 0.18) = 0.18.
  if (pressed) return isActive ? std::max(pressedOpacity, kActivePressedOpacity) : pressedOpacity;
  if (hovered) return isActive ? std::max(hoverOpacity, kActiveHoverOpacity) : hoverOpacity;
  return isActive ? std::max(idleOpacity, kActiveIdleOpacity) : idleOpacity;
}

qreal SubtleButtonStyle::labelOpacity(bool enabled) { return enabled ? 1.0 : kDisabledOpacity; }

qreal SubtleButtonStyle::buttonOpacity(bool enabled) { return enabled ? 1.0 : kDisabledOpacity; }

}  // namespace zq
