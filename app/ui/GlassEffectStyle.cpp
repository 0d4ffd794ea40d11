#include "app/ui/GlassEffectStyle.h"

namespace zq {

const DynamicColor& glassFill(GlassEffectStyle style) {
  // One entry per style: light, then dark. Dense enough to keep text readable over any content.
  static const DynamicColor primaryPanel(DynamicColor::rgb(246, 245, 243, 0.92), DynamicColor::rgb(38, 37, 36, 0.92));
  static const DynamicColor secondaryPanel(DynamicColor::rgb(236, 235, 233, 0.86), DynamicColor::rgb(50, 49, 48, 0.86));
  static const DynamicColor underlay(DynamicColor::rgb(250, 250, 249, 0.78), DynamicColor::rgb(28, 28, 27, 0.78));
  static const DynamicColor standardWindow(DynamicColor::rgb(248, 248, 247, 0.95), DynamicColor::rgb(44, 44, 46, 0.95));
  switch (style) {
    case GlassEffectStyle::primaryPanel:
      return primaryPanel;
    case GlassEffectStyle::secondaryPanel:
      return secondaryPanel;
    case GlassEffectStyle::underlay:
      return underlay;
    case GlassEffectStyle::standardWindow:
      return standardWindow;
  }
  return primaryPanel;
}

}  // namespace zq
