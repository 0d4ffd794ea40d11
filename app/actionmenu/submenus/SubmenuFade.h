#pragma once

namespace zq {

// The fading edges of a scrolled submenu list: up to 12 points fade out at an edge while more
// rows lie beyond it. Locations are fractions of the visible height.
struct SubmenuFade {
  static constexpr double kMaxFade = 12;
  static constexpr double kOverflowThreshold = 1;

  bool topClear = false;     // the first stop (location 0) is clear
  double topStop = 0;        // where the list is fully drawn from
  double bottomStop = 1;     // where it stops being fully drawn
  bool bottomClear = false;  // the last stop (location 1) is clear

  // scrolled = how far the list is scrolled past the top; remaining = how much lies below.
  static SubmenuFade stops(double visibleHeight, double scrolled, double remaining);
  // The overflows from the list's top edge in the viewport, its height and the viewport's.
  static double topOverflow(double contentMinY);
  static double bottomOverflow(double contentMinY, double contentHeight, double viewportHeight);

  bool operator==(const SubmenuFade&) const = default;
};

}  // namespace zq
