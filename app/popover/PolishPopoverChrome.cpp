/*
 * Paints the shared popover chrome inside the painter's saved state. Two shadows are each built
 * from eight stacked translucent rounded rings. Over them go an opaque base in the window colour,
 * the glass fill and a 1-pixel outline, all on the same rounded shape.
 */
#include "app/popover/PolishPopoverChrome.h"

#include <QPainterPath>

#include "app/ui/GlassEffectView.h"
#include "app/ui/SystemColors.h"

namespace zq {

namespace {

struct Shadow {
  double opacity;
  double radius;
  double offsetY;
};
// The first shadow is broad and offset 8 below; the second is tight and offset 2 below.
constexpr Shadow kShadows[] = {{0.15, 16, 8}, {0.05, 4, 2}};
// Rings that approximate one blurred shadow.
constexpr int kShadowSteps = 8;

void paintShadow(QPainter& painter, const QRectF& rect, const Shadow& shadow) {
  // Outer rings are drawn first. Each ring fills its whole grown rectangle, so the rings overlap
  // and alpha builds toward the card. With opacity 0.15 each ring has alpha int(255*0.15/8) = 4.
  for (int step = kShadowSteps; step >= 1; --step) {
    const double spread = shadow.radius * step / kShadowSteps;
    QPainterPath ring;
    const QRectF grown = rect.translated(0, shadow.offsetY).adjusted(-spread, -spread, spread, spread);
    // The corner radius grows with the spread so the ring outline stays parallel to the card's
    // corners.
    ring.addRoundedRect(grown, PolishPopoverChrome::kCornerRadius + spread,
                        PolishPopoverChrome::kCornerRadius + spread);
    painter.fillPath(ring, QColor(0, 0, 0, int(255 * shadow.opacity / kShadowSteps)));
  }
}

}  // namespace

void PolishPopoverChrome::paint(QPainter& painter, const QRectF& rect, const QPalette& palette) {
  // Save and restore keep the antialiasing hint and the pen from reaching the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Shadow& shadow : kShadows) paintShadow(painter, rect, shadow);
  QPainterPath shape;
  shape.addRoundedRect(rect, kCornerRadius, kCornerRadius);
  // The fill is translucent: an opaque base in the window colour keeps the shadow from showing
  // through it.
  painter.fillPath(shape, palette.color(QPalette::Window));
  GlassEffectView::paint(painter, shape, GlassEffectStyle::secondaryPanel, palette);
  painter.setPen(QPen(SystemColors::primary().withOpacity(kOutlineOpacity).resolve(palette), 1));
  painter.drawPath(shape);
  painter.restore();
}

}  // namespace zq
