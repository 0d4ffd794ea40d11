#include "app/actionmenu/submenus/SubmenuFade.h"

#include <algorithm>
#include <cmath>

namespace zq {

SubmenuFade SubmenuFade::stops(double h, double scrolled, double remaining) {
  double fade = 0.5;
  double divisor = 1;
  if (h > 1) {
    fade = std::min(h * 0.5, kMaxFade);
    divisor = h;
  }
  const bool top = scrolled > kOverflowThreshold;
  const bool bottom = remaining > kOverflowThreshold;
  return SubmenuFade{top, top ? fade / divisor : 0, 1 - (bottom ? fade / divisor : 0), bottom};
}

// A top edge at -30 means 30 points lie above the viewport. A top edge at or below 0 means nothing
// does.
double SubmenuFade::topOverflow(double contentMinY) { return contentMinY <= 0 ? -contentMinY : 0; }

double SubmenuFade::bottomOverflow(double contentMinY, double contentHeight, double viewportHeight) {
  const double value = contentMinY + contentHeight - viewportHeight;
  // A NaN result from non-finite inputs counts as no overflow.
  return std::isnan(value) || value < 0 ? 0 : value;
}

}  // namespace zq
