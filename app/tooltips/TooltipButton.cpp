/*
 * Paints a footer button whose fill opacity, label opacity and scale each ease towards targets
 * taken from `TooltipButtonStyle`. Press, release and enabled changes call `refreshLook`, which
 * restarts all three animations. Every animation step calls `update`, so `paintEvent` reads the
 * current values. The fill starts at the enabled, unpressed opacity, and the label factor and
 * scale start at 1.
 */
#include "app/tooltips/TooltipButton.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/SystemFont.h"

namespace zq {

TooltipButton::TooltipButton(const QString& text, TooltipButtonVariant variant, QWidget* parent)
    : QAbstractButton(parent),
      style_{variant},
      fill_(
          style_.fillOpacity(true, false), [this] { update(); }, this),
      label_(
          1.0, [this] { update(); }, this),
      scale_(
          1.0, [this] { update(); }, this) {
  setText(text);
  setFont(SystemFont::ofSize(TooltipButtonStyle::kLabelPixelSize, QFont::DemiBold));
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // One slot serves both press and release, because `refreshLook` reads `isDown` itself.
  connect(this, &QAbstractButton::pressed, this, &TooltipButton::refreshLook);
  connect(this, &QAbstractButton::released, this, &TooltipButton::refreshLook);
}

QSize TooltipButton::sizeHint() const {
  const int labelWidth = QFontMetrics(font()).horizontalAdvance(text());
  // The width is the label plus 16 on each side: a 60 px label gives 92 × 24.
  return {labelWidth + 2 * TooltipButtonStyle::kHorizontalPadding, TooltipButtonStyle::kHeight};
}

void TooltipButton::refreshLook() {
  const bool enabled = isEnabled();
  const bool pressed = isDown();
  fill_.animateTo(style_.fillOpacity(enabled, pressed), TooltipButtonStyle::kAnimationMs, QEasingCurve::OutCubic);
  label_.animateTo(TooltipButtonStyle::labelFactor(enabled), TooltipButtonStyle::kAnimationMs, QEasingCurve::OutCubic);
  scale_.animateTo(TooltipButtonStyle::scale(enabled, pressed), TooltipButtonStyle::kAnimationMs,
                   QEasingCurve::OutCubic);
}

void TooltipButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) refreshLook();
  // Palette changes only repaint: colours are resolved against `palette()` at paint time.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) update();
  QAbstractButton::changeEvent(event);
}

void TooltipButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect());
  const qreal scale = scale_.value();
  // Scaling about the centre shrinks the pressed button in place: at 0.97, a 92 wide button draws
  // about 89 wide, still centred.
  painter.translate(bounds.center());
  painter.scale(scale, scale);
  painter.translate(-bounds.center());

  QPainterPath shape;
  shape.addRoundedRect(bounds, TooltipButtonStyle::kCornerRadius, TooltipButtonStyle::kCornerRadius);
  // The animated opacity is applied to the style colour before it is resolved against the current
  // palette.
  painter.fillPath(shape, style_.fillColor().withOpacity(fill_.value()).resolve(palette()));
  painter.setPen(style_.labelColor().withOpacity(label_.value()).resolve(palette()));
  painter.setFont(font());
  painter.drawText(bounds, Qt::AlignCenter, text());
}

}  // namespace zq
