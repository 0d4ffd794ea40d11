/*
 * Converts the tray icon's Qt geometry into the placement space and pairs it with the screen that
 * shows it.
 */
#include "app/shell/StatusItemAnchor.h"

namespace zq {

std::optional<StatusItemAnchor> StatusItemAnchor::fromTrayGeometry(const QRect& geometry,
                                                                   const platform::Screens& screens) {
  if (geometry.isEmpty()) return std::nullopt;
  const QRectF rect = screens.fromTopLeft(QRectF(geometry));
  // The screen is chosen by the rectangle's centre, so an icon that straddles two screens belongs
  // to the one holding its middle.
  const std::optional<platform::ScreenInfo> screen = screens.screenContaining(rect.center());
  if (!screen) return std::nullopt;
  return StatusItemAnchor{rect, *screen};
}

}  // namespace zq
