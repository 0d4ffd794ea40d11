/*
 * Paints glassFill for the current style over the widget's whole rect on each paintEvent. The
 * static paint does the actual fill, so other views can reuse it on their own shapes. Palette
 * changes schedule a repaint so the fill follows the theme.
 */
#include "app/ui/GlassEffectView.h"

#include <QEvent>
#include <QPainter>

namespace zq {

GlassEffectView::GlassEffectView(GlassEffectStyle style, QWidget* parent) : QWidget(parent), style_(style) {
  setAutoFillBackground(false);
}

void GlassEffectView::setStyle(GlassEffectStyle style) {
  if (style == style_) return;
  style_ = style;
  update();
}

void GlassEffectView::paint(QPainter& painter, const QPainterPath& shape, GlassEffectStyle style,
                            const QPalette& palette) {
  // save and restore keep the antialiasing hint from leaking into a caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(shape, glassFill(style).resolve(palette));
  painter.restore();
}

void GlassEffectView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPainterPath shape;
  shape.addRect(rect());
  paint(painter, shape, style_, palette());
}

void GlassEffectView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) update();
  QWidget::changeEvent(event);
}

}  // namespace zq
