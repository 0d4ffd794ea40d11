/*
 * Loads a picture from the resources under "images/" and fits it into a transparent square. `load`
 * tries three resource names in turn and returns the first that decodes. `decoded` reads the
 * bytes, decodes them as an SVG or as a raster image, then draws the result centred with its
 * aspect kept.
 */
#include "app/onboarding/PracticeImages.h"

#include <QPainter>
#include <QSvgRenderer>

#include "platform/foundation/Resources.h"

namespace zq {
namespace {

QImage decoded(const QString& resource, const QSize& pixels) {
  const std::optional<QByteArray> bytes = platform::Resources::data(resource);
  // A missing or empty resource gives a null image, and `load` moves on to the next name.
  if (!bytes || bytes->isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSizeF natural;
  QSvgRenderer svg;
  QImage raster;
  // The type is chosen by suffix alone, so the bare name and the ".png" name are always read as
  // raster images.
  if (resource.endsWith(QStringLiteral(".svg"))) {
    if (!svg.load(*bytes) || !svg.isValid()) return {};
    natural = svg.defaultSize();
  } else {
    if (!raster.loadFromData(*bytes)) return {};
    natural = raster.size();
  }
  // A zero natural size gives a null image, which also avoids dividing by zero when scaling.
  if (natural.isEmpty()) return {};
  const QSizeF fitted = natural.scaled(QSizeF(pixels), Qt::KeepAspectRatio);
  // For example, 100 × 50 into 160 × 160 fits as 160 × 80 at (0, 40).
  const QRectF target(QPointF((pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2), fitted);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // A null raster here means the SVG branch ran, because a failed raster load has already
  // returned.
  if (raster.isNull())
    svg.render(&painter, target);
  else
    painter.drawImage(target, raster);
  return image;
}

}  // namespace

QImage PracticeImages::load(const QString& name, int side, qreal devicePixelRatio) {
  if (name.isEmpty() || side <= 0) return {};
  // For example, side 24 at ratio 2 gives a 48 × 48 pixel canvas; the ratio is set afterwards so
  // it paints at 24 logical pixels.
  const QSize pixels = QSize(side, side) * devicePixelRatio;
  const QString base = QStringLiteral("images/") + name;
  for (const QString& resource : {base, base + QStringLiteral(".png"), base + QStringLiteral(".svg")}) {
    QImage image = decoded(resource, pixels);
    if (image.isNull()) continue;
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
  }
  return {};
}

}  // namespace zq
