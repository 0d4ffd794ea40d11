/*
 * Loads a named SVG from the resources, draws it as a square at the device pixel ratio and tints
 * it one colour. Each result is kept in the shared pixmap cache under its name, size, colour and
 * ratio. Bad names, sizes or ratios, and missing or invalid drawings, give a null pixmap.
 */
#include "app/ui/SymbolImage.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "platform/foundation/Resources.h"

namespace zq {
namespace {

QString resourceName(const QString& name) { return QStringLiteral("symbols/") + name + QStringLiteral(".svg"); }

bool isPlainName(const QString& name) {
  // Names are looked up as resource files; refuse anything that could leave the symbols folder.
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    // Each character must be a letter, digit, dot, underscore or hyphen, so any slash fails here.
    if (!(c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-')) return false;
  }
  // Also refuses a leading dot, so ".." fails.
  return !name.startsWith(u'.');
}

}  // namespace

bool hasSymbol(const QString& name) {
  return isPlainName(name) && platform::Resources::data(resourceName(name)).has_value();
}

QPixmap symbolImage(const QString& name, int pixelSize, const QColor& colour, qreal devicePixelRatio) {
  if (pixelSize <= 0 || devicePixelRatio <= 0 || !isPlainName(name)) return {};
  // The colour goes in as eight hex digits of its ARGB value, so colours that differ only in alpha
  // get separate entries.
  const QString key = QStringLiteral("zq-symbol/%1/%2/%3/%4")
                          .arg(name)
                          .arg(pixelSize)
                          .arg(colour.rgba(), 8, 16, QLatin1Char('0'))
                          .arg(devicePixelRatio);
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;

  const auto svg = platform::Resources::data(resourceName(name));
  if (!svg) return {};
  QSvgRenderer renderer(*svg);
  if (!renderer.isValid()) return {};

  // For example, 16 px at ratio 2 gives a 32-pixel side.
  const int side = qRound(pixelSize * devicePixelRatio);
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // Keep the drawing's coverage, take the colour asked for: a template image.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
  }
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  pixmap.setDevicePixelRatio(devicePixelRatio);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

}  // namespace zq
