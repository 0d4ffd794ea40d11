#pragma once

#include <QRect>
#include <QRectF>
#include <optional>

#include "platform/desktop/Screens.h"

namespace zq {

// Where the status item sits: its rectangle in the placement space (origin bottom-left of the
// main screen, y up) and the screen that shows it.
struct StatusItemAnchor {
  QRectF rect;
  platform::ScreenInfo screen;

  // From the tray icon's geometry (Qt's top-left space). An empty geometry (a tray that does not
  // tell) or one on no screen gives no anchor.
  static std::optional<StatusItemAnchor> fromTrayGeometry(const QRect& geometry, const platform::Screens& screens);
};

}  // namespace zq
