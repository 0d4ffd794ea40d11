#pragma once

#include <QColor>
#include <QWidget>

namespace zq {

// The highlight over freshly written text: a rounded fill of the accent at alpha 0.25 where a
// compositing manager blends it; without one, a 2-point accent outline (the window is masked to
// the ring) so the text beneath stays readable.
class HighlightView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCornerRadius = 3;
  static constexpr double kFillAlpha = 0.25;
  static constexpr int kOutlineWidth = 2;

  HighlightView(QColor fillColor, bool translucent, QWidget* parent = nullptr);
  QColor fillColor() const { return fillColor_; }
  bool isOutline() const { return !translucent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QColor fillColor_;
  bool translucent_;
};

}  // namespace zq
