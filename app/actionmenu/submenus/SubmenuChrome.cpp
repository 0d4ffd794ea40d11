/*
 * A fixed-width panel that wraps one content widget in a zero-margin layout. It paints the glass
 * fill clipped to a rounded rectangle and a 1-pixel translucent white outline.
 */
#include "app/actionmenu/submenus/SubmenuChrome.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/ui/GlassEffectView.h"

namespace zq {

SubmenuChrome::SubmenuChrome(QWidget* content, int width, QWidget* parent) : QWidget(parent), content_(content) {
  setFixedWidth(width);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(content);
}

// The layout's natural size, clamped to the widget's minimum and maximum sizes.
QSize SubmenuChrome::sizeHint() const { return QWidget::sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize()); }

void SubmenuChrome::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // Insetting by half a pixel keeps the centred 1-pixel stroke inside the widget and on the pixel
  // grid.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  GlassEffectView::paint(painter, shape, GlassEffectStyle::standardWindow, palette());
  QColor stroke(Qt::white);
  stroke.setAlphaF(kStrokeOpacity);
  painter.setPen(QPen(stroke, 1));
  painter.drawPath(shape);
}

}  // namespace zq
