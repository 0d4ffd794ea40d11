#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

namespace zq {

// The soft drop shadows under the onboarding's floating cards (the mock review card and the mock
// application windows), drawn by us because a widget's own effects give only one shadow. A
// shadow is the card's rounded outline in `colour`, blurred by `radius` and moved by `offset`.
class SoftShadow {
 public:
  struct Layer {
    QColor colour;
    qreal radius = 0;
    QPointF offset;
  };

  // An image of `canvas` (logical pixels, at `devicePixelRatio`) holding the blurred shadows of
  // the rounded rectangle `card` (a part of `canvas`, corner radius `cornerRadius`), in order.
  // The card itself is not drawn. Render it once per size: the blur costs a little.
  static QImage render(const QRectF& canvas, const QRectF& card, qreal cornerRadius, const QList<Layer>& layers,
                       qreal devicePixelRatio);
};

}  // namespace zq
