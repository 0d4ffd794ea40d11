#pragma once

#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

namespace zq {

// Places pieces left to right and wraps them onto new rows, as text flows. Arithmetic only: the
// diff view measures and paints its pieces itself. A piece that does not fit where the row has
// come to starts a new row, even when it is the first (it then sits one vertical spacing low).
class FlowLayout {
 public:
  // A piece's size when offered a width (it may wrap to fit), with no height limit.
  using Measure = std::function<QSizeF(qreal proposedWidth)>;

  FlowLayout(qreal horizontalSpacing, qreal verticalSpacing)
      : horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing) {}

  // Without a proposed width nothing wraps: one row, as wide as its pieces.
  QSizeF sizeThatFits(std::optional<qreal> proposedWidth, const std::vector<Measure>& pieces) const;
  // Each piece's frame inside `bounds`, top-left anchored; the same decisions as sizeThatFits.
  std::vector<QRectF> placeSubviews(const QRectF& bounds, const std::vector<Measure>& pieces) const;

 private:
  qreal horizontalSpacing_;
  qreal verticalSpacing_;
};

}  // namespace zq
