/*
 * The light look uses black and the dark look uses white, each with its own alpha; the one-opacity
 * form passes the same value to both.
 */
#include "app/activity/ActivityColors.h"

namespace zq {

DynamicColor ActivityColors::ink(qreal opacity) { return ink(opacity, opacity); }

DynamicColor ActivityColors::ink(qreal lightOpacity, qreal darkOpacity) {
  QColor light(0, 0, 0);
  light.setAlphaF(float(lightOpacity));
  QColor dark(255, 255, 255);
  dark.setAlphaF(float(darkOpacity));
  return DynamicColor(light, dark);
}

}  // namespace zq
