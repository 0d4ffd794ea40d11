/*
 * Paints a highlight in one of two ways. In translucent mode it fills a rounded rectangle with the
 * fill colour, alpha included. Otherwise it paints the whole widget opaque and, on each resize,
 * masks the top-level window to a 2-pixel ring so only an outline shows.
 */
#include "app/rewrite/HighlightView.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace zq {

HighlightView::HighlightView(QColor fillColor, bool translucent, QWidget* parent)
    : QWidget(parent), fillColor_(fillColor), translucent_(translucent) {
  setAttribute(Qt::WA_TranslucentBackground, translucent);
}

void HighlightView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Translucent windows blend the fill, so no mask is set.
  if (translucent_) return;
  const QRect inner = rect().adjusted(kOutlineWidth, kOutlineWidth, -kOutlineWidth, -kOutlineWidth);
  QWidget* window = this->window();
  // When the widget is 4 pixels or less across, the inner rect is invalid and the whole rect stays
  // in the mask.
  const QRegion ring = QRegion(rect()).subtracted(inner.isValid() ? QRegion(inner) : QRegion());
  // The mask is in window coordinates, so the ring is shifted by this widget's offset inside the
  // window.
  window->setMask(ring.translated(mapTo(window, QPoint(0, 0))));
}

void HighlightView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!translucent_) {
    QColor outline = fillColor_;
    // Alpha is forced to 1 because the mask already limits the paint to the ring.
    outline.setAlphaF(1.0);
    painter.fillRect(rect(), outline);
    return;
  }
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // Clearing in Source mode wipes earlier pixels so the fill doesn't build up on the translucent
  // background.
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.fillPath(shape, fillColor_);
}

}  // namespace zq
