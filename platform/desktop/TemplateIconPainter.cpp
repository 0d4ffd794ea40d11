#include "platform/desktop/TemplateIconPainter.h"

#include <QPainter>

namespace zq::platform {

namespace {

// The shape of `icon` fitted into `side` pixels, filled with one colour.
QImage tinted(const QIcon& icon, int side, const QColor& colour) {
  QImage shape = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (shape.isNull()) return shape;
  QPainter painter(&shape);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(shape.rect(), colour);
  return shape;
}

}  // namespace

QPixmap TemplateIconPainter::paint(const QIcon& shape, const TemplateTint& tint, int size) {
  QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  const int halo = tint.halo ? std::max(kHaloWidthAt16, (size * kHaloWidthAt16 + 8) / 16) : 0;
  const int side = size - 2 * halo;
  const QImage glyph = tinted(shape, side, tint.glyph);
  if (glyph.isNull()) return QPixmap::fromImage(canvas);
  // The pixmap may come back smaller than asked when the shape is not square: centre it.
  const QPoint origin((size - glyph.width()) / 2, (size - glyph.height()) / 2);
  QPainter painter(&canvas);
  if (tint.halo) {
    // The shape stamped all around within the halo's width, under the glyph: a ring of the
    // opposite lightness that follows the outline.
    const QImage ring = tinted(shape, side, *tint.halo);
    for (int dx = -halo; dx <= halo; ++dx) {
      for (int dy = -halo; dy <= halo; ++dy) {
        if (dx * dx + dy * dy > halo * halo + halo) continue;
        painter.drawImage(origin + QPoint(dx, dy), ring);
      }
    }
  }
  painter.drawImage(origin, glyph);
  painter.end();
  return QPixmap::fromImage(canvas);
}

QIcon TemplateIconPainter::paint(const QIcon& shape, const TemplateTint& tint) {
  QIcon icon;
  for (const int size : kSizes) icon.addPixmap(paint(shape, tint, size));
  return icon;
}

}  // namespace zq::platform
