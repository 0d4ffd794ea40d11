/*
 * A square button whose background opacity is an AnimatedValue driven by three flags: disabled,
 * active and hovering. Each setter stores its flag and calls refreshBackground, which recomputes
 * backgroundOpacity. Pointer enter and leave ease to the new value; other changes and the testing
 * hook jump to it. Every animation step calls update. paintEvent fills a rounded rect with the
 * primary colour at the animated opacity, then draws the symbol centred and tinted by the
 * foreground colour.
 */
#include "app/ui/IconButton.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"

namespace zq {

IconButton::IconButton(const QString& symbol, bool isDisabled, bool isActive, const DynamicColor& foregroundColor,
                       int size, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent),
      symbol_(symbol),
      isDisabled_(isDisabled),
      isActive_(isActive),
      foregroundColor_(foregroundColor),
      size_(size),
      action_(std::move(action)),
      background_(
          backgroundOpacity(isDisabled, isActive, false), [this] { update(); }, this) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  setFixedSize(size_, size_);
  // setEnabled(false) stops QAbstractButton from emitting clicks. The lambda below checks
  // isDisabled_ as well.
  setEnabled(!isDisabled_);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_ && !isDisabled_) action_();
  });
}

// Disabled overrides everything, and active raises both levels. For example, active and hovering
// gives 0.25, hovering alone gives 0.1, and idle gives 0.
qreal IconButton::backgroundOpacity(bool isDisabled, bool isActive, bool isHovering) {
  if (isDisabled) return 0.0;
  if (isActive) return isHovering ? 0.25 : 0.15;
  return isHovering ? 0.1 : 0.0;
}

qreal IconButton::iconOpacity(bool isDisabled) { return isDisabled ? 0.1 : 1.0; }

void IconButton::setSymbol(const QString& symbol) {
  if (symbol == symbol_) return;
  symbol_ = symbol;
  update();
}

void IconButton::setIsDisabled(bool isDisabled) {
  if (isDisabled == isDisabled_) return;
  isDisabled_ = isDisabled;
  setEnabled(!isDisabled_);
  // Programmatic flag changes jump instead of animating.
  refreshBackground(false);
}

void IconButton::setActive(bool isActive) {
  if (isActive == isActive_) return;
  isActive_ = isActive;
  refreshBackground(false);
}

void IconButton::setForegroundColor(const DynamicColor& colour) {
  if (colour == foregroundColor_) return;
  foregroundColor_ = colour;
  update();
}

void IconButton::setButtonSize(int size) {
  if (size == size_) return;
  size_ = size;
  setFixedSize(size_, size_);
  updateGeometry();
  update();
}

void IconButton::setHoveringForTesting(bool hovering) { setHovering(hovering, false); }

void IconButton::setHovering(bool hovering, bool animated) {
  // An enter or leave that does not change the state does not restart the animation.
  if (hovering == isHovering_) return;
  isHovering_ = hovering;
  refreshBackground(animated);
}

void IconButton::refreshBackground(bool animated) {
  const qreal target = backgroundOpacity(isDisabled_, isActive_, isHovering_);
  if (animated) {
    background_.animateTo(target, kHoverAnimationMs, QEasingCurve::InOutQuad);
  } else {
    background_.jumpTo(target);
  }
}

void IconButton::enterEvent(QEnterEvent* event) {
  setHovering(true, true);
  QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
  setHovering(false, true);
  QAbstractButton::leaveEvent(event);
}

void IconButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) update();
  QAbstractButton::changeEvent(event);
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  // Skips the fill entirely while the background is fully transparent.
  if (background_.value() > 0.0) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, SystemColors::primary().withOpacity(background_.value()).resolve(colours));
  }
  const QColor tint = foregroundColor_.withOpacity(iconOpacity(isDisabled_)).resolve(colours);
  const QPixmap image = symbolImage(symbol_, kSymbolPixelSize, tint, devicePixelRatioF());
  // If symbolImage gives a null pixmap, only the background is drawn.
  if (image.isNull()) return;
  // Centres the 13-pixel symbol; for example, a 24-pixel button places it at (5.5, 5.5).
  const QPointF origin((width() - kSymbolPixelSize) / 2.0, (height() - kSymbolPixelSize) / 2.0);
  painter.drawPixmap(origin, image);
}

}  // namespace zq
