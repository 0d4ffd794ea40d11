/*
 * Measures how an icon stands out from a backdrop by HSL lightness, pixel by pixel. It also finds
 * an image's most frequent colour and draws an icon over a solid backdrop. A test can compose with
 * onBackdrop, read the panel colour back with dominantColour, then count with iconContrast against
 * it.
 */
#include "tests/support/IconContrast.h"

#include <QHash>
#include <QPainter>
#include <cmath>

namespace zq::testsupport {

namespace {
// A lightness step a person notices side by side.
constexpr double kNoticeable = 0.05;
}  // namespace

IconContrast iconContrast(const QImage& pixels, const QColor& backdrop, double threshold) {
  // RGB32 drops alpha, so each pixel is judged as it shows, opaque.
  const QImage image = pixels.convertToFormat(QImage::Format_RGB32);
  IconContrast contrast;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const double signedDifference = QColor(image.pixel(x, y)).lightnessF() - backdrop.lightnessF();
      const double difference = std::abs(signedDifference);
      contrast.strongest = std::max(contrast.strongest, difference);
      // These two counts use the fixed kNoticeable step, not `threshold`: on a 0.50 backdrop, a
      // 0.53 pixel counts as neither lighter nor darker.
      if (signedDifference >= kNoticeable) ++contrast.lighter;
      if (signedDifference <= -kNoticeable) ++contrast.darker;
      if (difference >= threshold) ++contrast.standingOut;
    }
  }
  return contrast;
}

QColor dominantColour(const QImage& pixels) {
  const QImage image = pixels.convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  // Ties keep whichever colour the hash yields first. An empty image leaves `best` at 0 and
  // returns QColor(0).
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  }
  return QColor(best);
}

QImage onBackdrop(const QImage& icon, const QColor& backdrop) {
  QImage panel(icon.size(), QImage::Format_RGB32);
  panel.fill(backdrop);
  QPainter painter(&panel);
  painter.drawImage(0, 0, icon);
  return panel;
}

}  // namespace zq::testsupport
