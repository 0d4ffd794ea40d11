#pragma once

#include "app/ui/DynamicColor.h"

namespace zq {

// The desktop's own colours as the shared views use them: "primary" is the palette's window
// text, "secondary" the same dimmed, the accent the palette's highlight (Qt 6.4 has no accent
// role). All are resolved when painted, so they follow a theme switch.
class SystemColors {
 public:
  static constexpr qreal kSecondaryOpacity = 0.55;

  static DynamicColor primary();
  static DynamicColor secondary();
  static DynamicColor accent();
};

}  // namespace zq
