#pragma once

#include "app/ui/DynamicColor.h"

namespace zq {

// The five warm ink colours shared by the review window, the status menu's offline notice and
// their neighbours. Each is made once, on first use, and kept for the life of the application;
// each answers its light or dark variant for the palette it is resolved against.
class ThemeColors {
 public:
  static const DynamicColor& inkPrimary();
  static const DynamicColor& inkSecondary();
  static const DynamicColor& inkStrong();
  static const DynamicColor& inkBorder();
  static const DynamicColor& highlightFill();
};

}  // namespace zq
