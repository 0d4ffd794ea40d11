/*
 * Makes the 18 × 18 icons shown beside share destinations. The icon comes either from an installed
 * application's icon, given as a file path or a theme name, or from an image shipped as a
 * resource, trying SVG before PNG. Each path draws one pixmap at kSize times the application's
 * device pixel ratio and wraps it, so every icon has one fixed size. When a step fails, the result
 * is a null icon.
 */
#include "app/actionmenu/ShareIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "platform/foundation/Resources.h"

namespace zq {
namespace {

// Falls back to 1.0 when no GUI application exists yet, so images are drawn at 18 × 18 device
// pixels.
qreal devicePixelRatio() { return qApp ? qApp->devicePixelRatio() : 1.0; }

// The icon drawn once at its menu size, so every caller gets the same 18 × 18 picture.
QIcon sized(const QIcon& icon) {
  if (icon.isNull()) return {};
  // At a ratio of 2 this asks for 36 × 36 device pixels that still show as 18 × 18.
  const QPixmap pixmap = icon.pixmap(QSize(ShareIcon::kSize, ShareIcon::kSize), devicePixelRatio());
  if (pixmap.isNull()) return {};
  return QIcon(pixmap);
}

QIcon fromSvg(const QByteArray& svg) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return {};
  const qreal ratio = devicePixelRatio();
  // At a ratio of 2 the image is 36 × 36; it is filled with transparency first because a new
  // QImage holds uninitialised pixels.
  QImage image(QSize(ShareIcon::kSize, ShareIcon::kSize) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  // Without the ratio the 36 × 36 pixmap would be shown at twice the menu size.
  image.setDevicePixelRatio(ratio);
  return QIcon(QPixmap::fromImage(image));
}

QIcon fromImageData(const QByteArray& data) {
  QImage image = QImage::fromData(data);
  if (image.isNull()) return {};
  const qreal ratio = devicePixelRatio();
  // Keeping the aspect ratio means a 64 × 32 PNG at ratio 2 becomes 36 × 18, not a full square.
  image =
      image.scaled(QSize(ShareIcon::kSize, ShareIcon::kSize) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  image.setDevicePixelRatio(ratio);
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace

QIcon ShareIcon::forApplicationIcon(const QString& iconNameOrPath) {
  if (iconNameOrPath.isEmpty()) return {};
  if (QDir::isAbsolutePath(iconNameOrPath)) return sized(QIcon(iconNameOrPath));
  return sized(QIcon::fromTheme(iconNameOrPath));
}

QIcon ShareIcon::shipped(const QString& destinationId) {
  const QString name = QStringLiteral("share/") + destinationId + QStringLiteral("-icon");
  if (const auto svg = platform::Resources::data(name + QStringLiteral(".svg"))) {
    // An SVG that exists but does not render falls through to the PNG.
    if (QIcon icon = fromSvg(*svg); !icon.isNull()) return icon;
  }
  // A PNG that fails to decode gives a null icon; nothing further is tried.
  if (const auto png = platform::Resources::data(name + QStringLiteral(".png"))) return fromImageData(*png);
  return {};
}

}  // namespace zq
