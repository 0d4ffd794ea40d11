/*
 * Renders stacked soft shadows for a rounded card. For each layer in list order it paints the card
 * outline, moved by the layer offset, into an 8-bit alpha mask at device-pixel size and turns that
 * mask into floats. It blurs the mask with three horizontal-then-vertical box passes, tints it
 * with the layer colour as premultiplied ARGB, and draws it over the earlier layers. The finished
 * image carries the device pixel ratio so that it paints at logical size.
 */
#include "app/onboarding/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zq {
namespace {

// Three box blurs in a row come close to a Gaussian blur.
constexpr int kBoxPasses = 3;

// One box blur of `radius` along rows (horizontal) or columns, on an alpha mask.
void boxBlur(std::vector<float>& mask, int width, int height, int radius, bool horizontal) {
  // A radius below 1 leaves the mask as it is; this happens when the layer radius times the device
  // pixel ratio rounds to a box of 0.
  if (radius < 1) return;
  const int lines = horizontal ? height : width;
  const int length = horizontal ? width : height;
  std::vector<float> line(length);
  const float span = 2.0f * radius + 1.0f;
  for (int l = 0; l < lines; ++l) {
    // Pixel i of line l: along a row when horizontal, otherwise down column l with a stride of
    // `width`.
    auto at = [&](int i) -> float& { return horizontal ? mask[l * width + i] : mask[i * width + l]; };
    // The line is copied first because the writes below overwrite samples that the running sum
    // still has to subtract.
    for (int i = 0; i < length; ++i) line[i] = at(i);
    float sum = 0;
    // The window for i = 0 spans -radius..radius, and samples outside the line count as zero, so
    // edges fade. With radius 2, span is 5 and pixel 0 becomes (line[0]+line[1]+line[2])/5.
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? line[i] : 0.0f;
    for (int i = 0; i < length; ++i) {
      at(i) = sum / span;
      // The window slides one step: it drops the sample at i-radius and takes in the one at
      // i+radius+1, so each pixel costs O(1) whatever the radius.
      const int out = i - radius;
      const int in = i + radius + 1;
      if (out >= 0) sum -= line[out];
      if (in < length) sum += line[in];
    }
  }
}

}  // namespace

QImage SoftShadow::render(const QRectF& canvas, const QRectF& card, qreal cornerRadius, const QList<Layer>& layers,
                          qreal devicePixelRatio) {
  // A 100x50 canvas at ratio 2 gives a 200x100 image.
  const QSize pixels = (canvas.size() * devicePixelRatio).toSize();
  QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  // An empty pixel size returns the transparent image without drawing any layer.
  if (pixels.isEmpty()) return result;

  for (const Layer& layer : layers) {
    QImage shape(pixels, QImage::Format_Alpha8);
    shape.fill(0);
    {
      QPainter painter(&shape);
      painter.setRenderHint(QPainter::Antialiasing);
      // Scaling lets the card and offsets stay in logical units while the mask is drawn in device
      // pixels.
      painter.scale(devicePixelRatio, devicePixelRatio);
      QPainterPath path;
      // The card moves into canvas-local space, then by the offset. A canvas at (10,10), a card at
      // (30,30) and an offset (0,4) give a card at (20,24).
      path.addRoundedRect(card.translated(layer.offset - canvas.topLeft()), cornerRadius, cornerRadius);
      painter.fillPath(path, Qt::black);
    }
    std::vector<float> mask(size_t(pixels.width()) * pixels.height());
    for (int y = 0; y < pixels.height(); ++y) {
      const uchar* row = shape.constScanLine(y);
      // Each alpha byte 0..255 maps to 0..1.
      for (int x = 0; x < pixels.width(); ++x) mask[size_t(y) * pixels.width() + x] = row[x] / 255.0f;
    }
    // A blur radius is about twice the deviation; three boxes of radius b give a deviation of
    // about b, so b is half the blur radius.
    const int box = std::max(0, int(std::lround(layer.radius * devicePixelRatio / 2.0)));
    // Three passes in each direction. With a layer radius of 16 at ratio 2, the box is
    // lround(32/2) = 16 pixels.
    for (int pass = 0; pass < kBoxPasses; ++pass) {
      boxBlur(mask, pixels.width(), pixels.height(), box, true);
      boxBlur(mask, pixels.width(), pixels.height(), box, false);
    }
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    const QColor colour = layer.colour;
    for (int y = 0; y < pixels.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(tinted.scanLine(y));
      for (int x = 0; x < pixels.width(); ++x) {
        // The mask scales the colour's own alpha, and the result is clamped so that rounding in
        // the blur cannot leave 0..1.
        const float a = std::clamp(mask[size_t(y) * pixels.width() + x] * float(colour.alphaF()), 0.0f, 1.0f);
        // The colour is premultiplied because the target format stores premultiplied pixels.
        row[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), int(std::lround(a * 255))));
      }
    }
    QPainter painter(&result);
    // Each layer composites over those before it, so later layers in the list lie on top.
    painter.drawImage(0, 0, tinted);
  }
  result.setDevicePixelRatio(devicePixelRatio);
  return result;
}

}  // namespace zq
