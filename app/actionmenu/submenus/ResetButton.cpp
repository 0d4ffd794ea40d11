#include "app/actionmenu/submenus/ResetButton.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"

namespace zq {

// A fixed 16x16 icon button that paints its symbol over a rounded fill of the primary colour. The
// fill's opacity depends on press and hover state, and the whole button is drawn slightly smaller
// while pressed. Hover is tracked by enter and leave events, which repaint the button.
ResetButton::ResetButton(const QString& symbol, QWidget* parent) : QAbstractButton(parent), symbol_(symbol) {
  setFixedSize(kFrame, kFrame);
  // Clicking the button never takes keyboard focus away from other widgets.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

// Pressed wins over hover: pressed gives 0.2 whether hovered or not, hovered alone gives 0.12, and
// neither gives 0, which skips the fill entirely.
double ResetButton::fillOpacity(bool pressed, bool hovering) {
  if (pressed) return kPressedFill;
  return hovering ? kHoverFill : 0;
}

void ResetButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double scale = isDown() ? kPressedScale : 1.0;
  // Translating to the centre, scaling, then translating back shrinks the button to 0.95 about its
  // middle rather than toward the top-left corner.
  painter.translate(rect().center());
  painter.scale(scale, scale);
  painter.translate(-rect().center());
  const double fill = fillOpacity(isDown(), hovering_);
  if (fill > 0) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, SystemColors::primary().withOpacity(fill).resolve(palette()));
  }
  const QColor colour = (hovering_ ? SystemColors::primary() : SystemColors::secondary()).resolve(palette());
  const QPixmap image = symbolImage(symbol_, kSymbolPixelSize, colour, devicePixelRatioF());
  const QSize logical = image.size() / image.devicePixelRatio();
  painter.drawPixmap(QRect(rect().center() - QPoint(logical.width() / 2, logical.height() / 2), logical), image);
}

void ResetButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  hovering_ = true;
  update();
}

void ResetButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  hovering_ = false;
  update();
}

}  // namespace zq
