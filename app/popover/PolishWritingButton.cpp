/*
 * Paints the bar's main button by hand. It draws a rounded accent fill whose opacity follows the
 * enabled, pressed and hovered states, then either a centred wand symbol or the style's title in
 * white. Hover is tracked from enter and leave events. Pressing shrinks the whole drawing about
 * its centre, and the preferred width follows the style.
 */
#include "app/popover/PolishWritingButton.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/popover/PolishPopoverGeometry.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {
constexpr double kDisabledOpacity = 0.1;
constexpr double kPressedOpacity = 0.85;
constexpr double kHoverOpacity = 0.9;
}  // namespace

PolishWritingButton::PolishWritingButton(QWidget* parent) : QAbstractButton(parent) {
  setAccessibleName(QStringLiteral("Polish writing"));
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

// The width depends on the style, so the layout is told to ask for the size hint again, not just
// to repaint.
void PolishWritingButton::setButtonStyle(PolishPopoverPrimaryButtonStyle style) {
  style_ = style;
  updateGeometry();
  update();
}

// Disabled wins over both other states: a disabled button that is also pressed still answers 0.1.
double PolishWritingButton::fillOpacity(bool enabled, bool pressed, bool hovering) {
  if (!enabled) return kDisabledOpacity;
  if (pressed) return kPressedOpacity;
  return hovering ? kHoverOpacity : 1.0;
}

void PolishWritingButton::setHoveringForTesting(bool hovering) {
  hovering_ = hovering;
  update();
}

QSize PolishWritingButton::sizeHint() const {
  // Icon-only has a fixed width. Otherwise the title's measured width is rounded up to whole
  // pixels, e.g. 47.2 becomes 48.
  if (style_ == PolishPopoverPrimaryButtonStyle::iconOnly) return {int(PolishPopoverGeometry::kIconOnlyWidth), kHeight};
  return {int(std::ceil(PolishPopoverGeometry::textWidth(displayTitle(style_)))), kHeight};
}

void PolishWritingButton::enterEvent(QEnterEvent*) {
  hovering_ = true;
  update();
}

void PolishWritingButton::leaveEvent(QEvent*) {
  hovering_ = false;
  update();
}

void PolishWritingButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect());
  // Scaling works about the origin, so the origin is moved to the centre, scaled, and moved back;
  // the button then shrinks towards its middle rather than its top-left corner.
  if (isDown()) {
    painter.translate(bounds.center());
    painter.scale(kPressedScale, kPressedScale);
    painter.translate(-bounds.center());
  }
  QPainterPath shape;
  shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
  const QPalette& colours = palette();
  painter.fillPath(shape,
                   SystemColors::accent().withOpacity(fillOpacity(isEnabled(), isDown(), hovering_)).resolve(colours));
  // Disabled text is white at the same 0.1 opacity as the disabled fill.
  const QColor foreground = isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, int(255 * kDisabledOpacity));
  if (style_ == PolishPopoverPrimaryButtonStyle::iconOnly) {
    const QPixmap image = symbolImage(QStringLiteral("wand.and.stars"), kSymbolSize, foreground, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - kSymbolSize) / 2.0, (height() - kSymbolSize) / 2.0), image);
    return;
  }
  painter.setFont(SystemFont::ofSize(int(PolishPopoverGeometry::kFontSize), QFont::Medium));
  painter.setPen(foreground);
  painter.drawText(bounds, Qt::AlignCenter, displayTitle(style_));
}

}  // namespace zq
