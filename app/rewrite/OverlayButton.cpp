/*
 * Draws a focusless push button that stretches horizontally. Its size hint is the single-line text
 * size plus the style's padding. Each paint builds an OverlayButtonStyle from prominence and the
 * enabled state to get the whole-button opacity, the fill and the text colour.
 */
#include "app/rewrite/OverlayButton.h"

#include <QPainter>
#include <QPainterPath>

namespace zq {

OverlayButton::OverlayButton(const QString& text, bool isProminent, QWidget* parent)
    : QAbstractButton(parent), isProminent_(isProminent) {
  setText(text);
  setFont(OverlayButtonStyle::font(font()));
  // Clicking the button does not take keyboard focus.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize OverlayButton::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
  // For example, text of 40×16 grows by 12 on each side and 6 above and below, to 64×28.
  return text.grownBy(OverlayButtonStyle::padding());
}

void OverlayButton::paintEvent(QPaintEvent*) {
  const OverlayButtonStyle style{isProminent_, isEnabled()};
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(style.opacity());
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), OverlayButtonStyle::kCornerRadius, OverlayButtonStyle::kCornerRadius);
  // isDown() picks the pressed fill while the mouse holds the button.
  painter.fillPath(shape, style.backgroundColor(palette(), isDown()));
  painter.setPen(style.foregroundColor(palette()));
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace zq
