/*
 * Encodes a 6×4 ARGB image of one colour as PNG into memory through a QBuffer.
 */
#include "tests/support/TestImages.h"

#include <QBuffer>
#include <QImage>

namespace zq::testsupport {

QByteArray smallPngBytes(const QColor& color) {
  QImage image(6, 4, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace zq::testsupport
