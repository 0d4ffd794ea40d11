/*
 * Draws one segment of the card's segmented control. The segment never takes the focus, and its
 * corner shape depends on whether it is first or last. Its fill colour and opacity come from its
 * selection, hover and press state. Hover is tracked from enter and leave events, or set directly
 * in tests.
 */
#include "app/popover/PolishSegmentedButton.h"

#include <QPainter>

#include "app/popover/PolishPopoverGeometry.h"
#include "app/popover/PolishSegmentedCornerShape.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

PolishSegmentedButton::PolishSegmentedButton(const QString& title, bool isFirst, bool isLast, QWidget* parent)
    : QAbstractButton(parent), first_(isFirst), last_(isLast) {
  setText(title);
  setAccessibleName(title);
  setFocusPolicy(Qt::NoFocus);
}

void PolishSegmentedButton::setSelected(bool selected) {
  selected_ = selected;
  update();
}

double PolishSegmentedButton::fillOpacity(bool selected, bool hovering, bool pressed) {
  // A selected segment uses the accent colour near full opacity and dims when hovered or pressed.
  // An unselected segment uses a faint primary colour that brightens instead: pressed, it fills at
  // 0.3.
  if (selected) return pressed ? 0.85 : hovering ? 0.92 : 1.0;
  return pressed ? 0.3 : hovering ? 0.15 : 0.05;
}

void PolishSegmentedButton::setHoveringForTesting(bool hovering) {
  hovering_ = hovering;
  update();
}

void PolishSegmentedButton::enterEvent(QEnterEvent*) {
  hovering_ = true;
  update();
}

void PolishSegmentedButton::leaveEvent(QEvent*) {
  hovering_ = false;
  update();
}

void PolishSegmentedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Insetting by half a point puts the 1-point outline on pixel centres, so it covers one pixel
  // rather than smearing across two.
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // While the segment is pressed, all of its drawing is scaled by kPressedScale about its centre,
  // so it shrinks slightly.
  if (isDown()) {
    painter.translate(bounds.center());
    painter.scale(kPressedScale, kPressedScale);
    painter.translate(-bounds.center());
  }
  const QPainterPath shape = PolishSegmentedCornerShape{kRadius, first_, last_}.path(bounds);
  const QPalette& colours = palette();
  const DynamicColor base = selected_ ? SystemColors::accent() : SystemColors::primary();
  painter.fillPath(shape, base.withOpacity(fillOpacity(selected_, hovering_, isDown())).resolve(colours));
  painter.setPen(QPen(QColor(0, 0, 0, int(255 * kOutlineOpacity)), 1));
  painter.drawPath(shape);
  // Clipping to the shape keeps the title inside the rounded corners.
  painter.setClipPath(shape);
  painter.setFont(SystemFont::ofSize(int(PolishPopoverGeometry::kFontSize), QFont::Medium));
  // A selected segment draws white text on its accent fill; any other segment uses the primary
  // colour at kTitleOpacity.
  painter.setPen(selected_ ? QColor(Qt::white) : SystemColors::primary().withOpacity(kTitleOpacity).resolve(colours));
  painter.drawText(bounds, Qt::AlignCenter, text());
}

}  // namespace zq
