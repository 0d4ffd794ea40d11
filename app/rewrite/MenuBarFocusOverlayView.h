#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/foundation/Scheduler.h"

namespace zq {

// Covers one screen with a strong blue that leaves a circular hole around the status item: the
// hole shrinks onto the item in 0.6 s, the blue fades over the duration, and a click anywhere on
// the view dismisses it. Without a compositing manager the hole is a window mask and the blue
// stays opaque until the reveal closes.
class MenuBarFocusOverlayView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kPadding = 10;
  static constexpr double kRevealSeconds = 0.6;
  static constexpr double kMinimumDuration = 0.1;
  static constexpr double kAlphaFloor = 0.001;
  static constexpr platform::Millis kFadeInterval{16};  // one frame at 60 per second

  struct Hole {
    QPointF centre;  // in the view, y upwards from its bottom-left corner
    double radius = 0;
  };

  // The hole around focusRect (both rectangles in the placement space): centred on it, with the
  // larger side plus twice the padding as radius.
  static Hole hole(const QRectF& screenFrame, const QRectF& focusRect);
  // The hole's radius while it closes in from a circle three screen widths across.
  static double revealRadius(double elapsedSeconds, double finalRadius, double screenWidth);
  // The blue's alpha after elapsed seconds; none once the fade has finished.
  static std::optional<double> fadeAlpha(double elapsedSeconds, double durationSeconds);

  MenuBarFocusOverlayView(platform::Scheduler& scheduler, const QRectF& screenFrame, const QRectF& focusRect,
                          double durationSeconds, bool translucent, std::function<void()> onDismiss,
                          QWidget* parent = nullptr);
  ~MenuBarFocusOverlayView() override;

  void startFade();
  // Stops the fade without calling onDismiss (the reveal was closed or replaced).
  void stop();
  double currentAlpha() const { return alpha_; }
  double currentRadius() const;
  bool isFading() const { return fadeTimer_ != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fadeStep();
  void finish();
  double elapsedSeconds() const;
  QPointF holeCentreInWidget() const;
  void updateMask();

  platform::Scheduler& scheduler_;
  QRectF screenFrame_;
  QRectF focusRect_;
  QColor overlayColor_;
  double duration_;
  bool translucent_;
  std::function<void()> onDismiss_;
  std::optional<platform::Millis> startTime_;
  platform::WorkItemRef fadeTimer_;
  double alpha_ = 1.0;
};

}  // namespace zq
