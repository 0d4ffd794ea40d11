#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

namespace zq {

// Flows the pieces of one diff line left to right and wraps them into rows, each piece top-aligned
// in its row. A piece is measured at the whole width on offer (never at the space left in its
// row), so a piece wider than a row starts a row of its own and wraps its text inside it.
class DiffSegmentFlowLayout : public QLayout {
 public:
  // A piece's size when at most `maxWidth` is on offer: its natural width capped at the offer, and
  // the height it needs at that width.
  using Measure = std::function<QSizeF(qreal maxWidth)>;

  // The size of the flow for an offered width; no offer lays every piece out on one row.
  static QSizeF sizeThatFits(std::optional<qreal> proposedWidth, const std::vector<Measure>& pieces, qreal rowSpacing,
                             qreal columnSpacing);
  // Where each piece goes inside `bounds`.
  static std::vector<QRectF> placeSubviews(const QRectF& bounds, const std::vector<Measure>& pieces, qreal rowSpacing,
                                           qreal columnSpacing);

  DiffSegmentFlowLayout(qreal rowSpacing, qreal columnSpacing, QWidget* parent = nullptr);
  ~DiffSegmentFlowLayout() override;

  qreal rowSpacing() const { return rowSpacing_; }
  qreal columnSpacing() const { return columnSpacing_; }

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  std::vector<Measure> measures() const;

  qreal rowSpacing_;
  qreal columnSpacing_;
  QList<QLayoutItem*> items_;
};

}  // namespace zq
