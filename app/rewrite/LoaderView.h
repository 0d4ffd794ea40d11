#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace zq {

// The loader's content: an accent-coloured pill with an indeterminate bar inside, inset 6 points
// left and right and 3 points top and bottom. The bar animates from construction until the view
// goes away; it pauses while the main thread is busy.
class LoaderView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCornerRadius = 6;
  static constexpr int kInsetX = 6;
  static constexpr int kInsetY = 3;
  static constexpr int kSweepMilliseconds = 1200;
  // The moving segment's share of the bar.
  static constexpr double kSegmentShare = 0.4;

  explicit LoaderView(QWidget* parent = nullptr);

  QRect indicatorFrame() const { return rect().adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY); }
  // Where the moving segment is, 0 to 1 (for a still picture in tests).
  void setPhase(double phase);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVariantAnimation sweep_;
  double phase_ = 0;
};

}  // namespace zq
