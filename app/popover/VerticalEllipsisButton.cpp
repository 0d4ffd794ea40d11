/*
 * Repaints the inherited symbol button by hand. It draws the rounded background at the
 * IconButton's target opacity when that is above zero, then the tinted ellipsis symbol rotated a
 * quarter turn about the button's centre.
 */
#include "app/popover/VerticalEllipsisButton.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"

namespace zq {

namespace {
constexpr double kQuarterTurn = 90;
}

VerticalEllipsisButton::VerticalEllipsisButton(bool isActive, const DynamicColor& foregroundColor, int size,
                                               std::function<void()> action, QWidget* parent)
    : IconButton(QStringLiteral("ellipsis"), false, isActive, foregroundColor, size, std::move(action), parent) {}

void VerticalEllipsisButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  const qreal background = targetBackgroundOpacity();
  if (background > 0.0) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, SystemColors::primary().withOpacity(background).resolve(colours));
  }
  const QColor tint = foregroundColor().withOpacity(iconOpacity(isDisabled())).resolve(colours);
  const QPixmap image = symbolImage(symbol(), kSymbolPixelSize, tint, devicePixelRatioF());
  if (image.isNull()) return;
  // Rotation turns about the origin, so the origin is moved to the centre first. The pixmap is
  // then drawn offset by half its size, which keeps the dots centred after the turn.
  painter.translate(width() / 2.0, height() / 2.0);
  painter.rotate(kQuarterTurn);
  painter.drawPixmap(QPointF(-kSymbolPixelSize / 2.0, -kSymbolPixelSize / 2.0), image);
}

}  // namespace zq
