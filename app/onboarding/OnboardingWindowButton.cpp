/*
 * Draws one small round window-control button: a filled circle whose alpha reflects the button's
 * state, and a glyph chosen by its kind. The enter and leave events set `hovering_` and request a
 * repaint, so the alpha and glyph follow the pointer over this one button.
 */
#include "app/onboarding/OnboardingWindowButton.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/SystemColors.h"

namespace zq {

namespace {

constexpr qreal kIdleOpacity = 0.18;
constexpr qreal kHoverOpacity = 0.32;
constexpr qreal kDisabledOpacity = 0.07;
// With `kSide` 12, the glyph box is 12 − 2 × 3.5 = 5 pixels square.
constexpr qreal kGlyphInset = 3.5;
constexpr qreal kGlyphWidth = 1.3;

}  // namespace

OnboardingWindowButton::OnboardingWindowButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
  setFixedSize(kSide, kSide);
  // The button never takes keyboard focus, so clicking it leaves the focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  // Indexed by the enum's value, so this order must match the declaration order of `Kind`: close,
  // minimise, zoom.
  static const char* const kNames[] = {"Close", "Minimise", "Zoom"};
  setAccessibleName(QString::fromLatin1(kNames[int(kind)]));
}

void OnboardingWindowButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = SystemColors::primary().resolve(palette());
  fill.setAlphaF(!isEnabled() ? kDisabledOpacity : hovering_ ? kHoverOpacity : kIdleOpacity);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  // The half-pixel inset keeps the antialiased edge inside the widget: an 11 × 11 circle in the 12
  // × 12 rect.
  painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  // The glyph is drawn only while hovered and enabled.
  if (!hovering_ || !isEnabled()) return;
  QColor ink = SystemColors::primary().resolve(palette());
  ink.setAlphaF(0.75);
  painter.setPen(QPen(ink, kGlyphWidth, Qt::SolidLine, Qt::RoundCap));
  const QRectF glyph = QRectF(rect()).adjusted(kGlyphInset, kGlyphInset, -kGlyphInset, -kGlyphInset);
  switch (kind_) {
    case Kind::close:
      painter.drawLine(glyph.topLeft(), glyph.bottomRight());
      painter.drawLine(glyph.topRight(), glyph.bottomLeft());
      break;
    case Kind::minimise:
      painter.drawLine(QPointF(glyph.left(), glyph.center().y()), QPointF(glyph.right(), glyph.center().y()));
      break;
    case Kind::zoom:
      painter.drawLine(QPointF(glyph.left(), glyph.center().y()), QPointF(glyph.right(), glyph.center().y()));
      painter.drawLine(QPointF(glyph.center().x(), glyph.top()), QPointF(glyph.center().x(), glyph.bottom()));
      break;
  }
}

void OnboardingWindowButton::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void OnboardingWindowButton::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace zq
