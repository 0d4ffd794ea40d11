#pragma once

#include <QWidget>
#include <optional>

namespace zq {

// The hover-help bubble: a short text, 12 px medium in the primary colour at 85 %, on the control
// background colour in a rounded outline (radius 8) stroked with the text colour at 10 %. Without
// a maximum width the text keeps one line at its natural width; with one it wraps at exactly that
// width. Its size hint is its size. The shadow is a compositor's to draw.
class HoverTooltipBubble : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTextPixelSize = 12;
  static constexpr qreal kTextOpacity = 0.85;
  static constexpr qreal kStrokeOpacity = 0.10;
  static constexpr qreal kCornerRadius = 8;
  static constexpr qreal kDefaultHorizontalPadding = 8;
  static constexpr qreal kDefaultVerticalPadding = 5;

  // `padding` on all sides, else 8 left and right and 5 above and below.
  HoverTooltipBubble(const QString& text, std::optional<double> padding, std::optional<double> maxWidth,
                     QWidget* parent = nullptr);

  QString text() const { return text_; }
  std::optional<double> maxWidth() const { return maxWidth_; }
  qreal horizontalPadding() const { return horizontalPadding_; }
  qreal verticalPadding() const { return verticalPadding_; }
  // The rounded outline in the bubble's coordinates (a window mask where nothing composites).
  QPainterPath shape() const;
  // The number of lines the text takes.
  int lineCount() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRectF textRect() const;
  int textFlags() const;

  QString text_;
  qreal horizontalPadding_;
  qreal verticalPadding_;
  std::optional<double> maxWidth_;
};

}  // namespace zq
