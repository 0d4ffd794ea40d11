/*
 * A square icon button whose fill is a neutral grey chosen by fillBrightness from the look and the
 * press, hover and selection state. Every state change goes through refresh, which either sets the
 * fill at once or fades from the current fill to the target with fade_; the fade's valueChanged
 * handler stores each step and repaints. Painting draws the rounded fill, then the symbol centred
 * in the given icon colour or the primary text ink.
 */
#include "app/activity/ActivityIconButton.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/activity/ActivityColors.h"
#include "app/ui/SymbolImage.h"

namespace zq {

ActivityIconButton::ActivityIconButton(const QString& symbol, bool isSelected, std::optional<DynamicColor> iconColor,
                                       std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), isSelected_(isSelected), iconColor_(std::move(iconColor)) {
  setFixedSize(kSize, kSize);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  fade_.setDuration(kFadeMs);
  fade_.setEasingCurve(QEasingCurve::InOutQuad);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    fill_ = value.value<QColor>();
    update();
  });
  // The click is connected only when an action was given.
  if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
  // Press and release change isDown, which targetFill reads, so the fill is recomputed and faded.
  connect(this, &QAbstractButton::pressed, this, [this] { refresh(true); });
  connect(this, &QAbstractButton::released, this, [this] { refresh(true); });
  // Not animated: fill_ is still invalid here, so the first fill is set directly.
  refresh(false);
}

void ActivityIconButton::setSymbol(const QString& symbol) {
  // A new symbol only needs a repaint; the fill does not depend on it.
  if (symbol == symbol_) return;
  symbol_ = symbol;
  update();
}

void ActivityIconButton::setSelected(bool selected) {
  if (selected == isSelected_) return;
  isSelected_ = selected;
  refresh(true);
}

void ActivityIconButton::setHoveringForTesting(bool hovering) {
  isHovering_ = hovering;
  refresh(false);
}

qreal ActivityIconButton::fillBrightness(bool dark, bool pressed, bool hovering, bool selected) {
  // Example: dark look gives 0.3 pressed, 0.2 hovered or selected, 0.15 idle; light look mirrors
  // these around 0.5 as 0.7, 0.8 and 0.85.
  if (pressed) return dark ? 0.3 : 0.7;
  if (hovering || selected) return dark ? 0.2 : 0.8;
  return dark ? 0.15 : 0.85;
}

QColor ActivityIconButton::targetFill() const {
  const qreal brightness = fillBrightness(DynamicColor::isDark(palette()), isDown(), isHovering_, isSelected_);
  // Hue and saturation 0 give a grey whose value is the brightness.
  return QColor::fromHsvF(0, 0, float(brightness));
}

void ActivityIconButton::refresh(bool animated) {
  const QColor target = targetFill();
  // Stopping first keeps a running fade from overwriting fill_ after the new target is chosen.
  fade_.stop();
  // With no valid fill yet there is no start colour to fade from.
  if (!animated || !fill_.isValid()) {
    fill_ = target;
    update();
    return;
  }
  fade_.setStartValue(fill_);
  fade_.setEndValue(target);
  fade_.start();
}

void ActivityIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.fillPath(shape, fill_);
  const QColor ink = (iconColor_ ? *iconColor_ : ActivityColors::ink(ActivityColors::kPrimaryText)).resolve(palette());
  const QPixmap symbol = symbolImage(symbol_, kSymbolPixelSize, ink, devicePixelRatioF());
  if (!symbol.isNull()) {
    const QSizeF size = symbol.deviceIndependentSize();
    // Centred in device-independent units so a high-DPI pixmap lands in the middle of the 24-point
    // square.
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), symbol);
  }
}

void ActivityIconButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  isHovering_ = true;
  refresh(true);
}

void ActivityIconButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  isHovering_ = false;
  refresh(true);
}

void ActivityIconButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  // A palette change jumps straight to the new grey without fading.
  if (event->type() == QEvent::PaletteChange) refresh(false);
}

}  // namespace zq
