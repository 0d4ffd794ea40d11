#pragma once

#include <QIcon>
#include <QPixmap>

#include "platform/desktop/TemplateTint.h"

namespace zq::platform {

// Paints a template image (only its shape counts, not its colours) in a tint, at the sizes trays
// ask for.
class TemplateIconPainter {
 public:
  // Tray icons are drawn at these sizes (pixels); other sizes scale the nearest.
  static constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};
  // The halo's width at 16 pixels; it grows with the icon.
  static constexpr int kHaloWidthAt16 = 1;

  static QIcon paint(const QIcon& shape, const TemplateTint& tint);
  // One square pixmap of `size` pixels. With a halo the shape shrinks by the halo's width on each
  // side, so the halo stays inside the square.
  static QPixmap paint(const QIcon& shape, const TemplateTint& tint, int size);
};

}  // namespace zq::platform
