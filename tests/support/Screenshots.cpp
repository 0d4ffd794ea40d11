/*
 * Takes the screenshot folder from ZQ_BINARY_DIR, or from the current folder, and writes images or
 * rendered widgets there as PNG files.
 */
#include "tests/support/Screenshots.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

namespace zq::testsupport {
namespace {
constexpr qreal kScreenshotScale = 2.0;
}

QString Screenshots::folder() {
  QString base = qEnvironmentVariable("ZQ_BINARY_DIR");
  if (base.isEmpty()) base = QDir::currentPath();
  const QString path = QDir(base).filePath(QStringLiteral("screenshots"));
  QDir().mkpath(path);
  return path;
}

QString Screenshots::save(const QImage& image, const QString& name) {
  const QString path = QDir(folder()).filePath(name + QStringLiteral(".png"));
  return image.save(path, "PNG") ? path : QString();
}

QString Screenshots::save(QWidget& widget, const QString& name) {
  widget.ensurePolished();
  // A widget never resized gets its size hint, not its default size.
  if (!widget.testAttribute(Qt::WA_Resized)) widget.resize(widget.sizeHint());
  // With a device pixel ratio of 2 the widget paints in logical coordinates: a 100×40 widget gives
  // a 200×80 image. The transparent fill leaves unpainted areas clear.
  QImage image(widget.size() * kScreenshotScale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kScreenshotScale);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return save(image, name);
}

}  // namespace zq::testsupport
