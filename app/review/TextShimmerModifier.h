#pragma once

#include <QPointer>
#include <QPolygonF>
#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "platform/foundation/Scheduler.h"

class QGraphicsOpacityEffect;

namespace zq {

// The loading look of a text: the text dimmed, and a soft band sweeping over it, shown only where
// text is drawn. Sits on top of the content it covers and lets the pointer through. The sweep
// starts 0.35 s after loading begins (on the scheduler) and then runs on Qt's animation clock.
class TextShimmerModifier : public QWidget {
  Q_OBJECT

 public:
  static constexpr platform::Millis kStartDelay{350};
  static constexpr int kAnimationDurationMs = 2500;
  static constexpr qreal kRestPhase = -1;
  static constexpr qreal kActiveOpacity = 0.3;
  static constexpr qreal kBandWidth = 200;
  static constexpr qreal kBandPeakOpacity = 0.8;
  static constexpr qreal kRotationDegrees = 30;
  static constexpr qreal kTravelMargin = 400;

  // Where the band lies over content of `size` at `phase` (−1 … 1): a 200-wide rectangle as tall
  // as 0.58 × width + height + 100, rotated by 30 degrees about its centre and moved right by
  // (width + 800) × (phase + 1) / 2 − 400.
  static QPolygonF bandPolygon(const QSizeF& size, qreal phase);
  static qreal bandOffset(qreal contentWidth, qreal phase);

  // `content` is dimmed while active; `textArea` answers, in this widget's coordinates, where the
  // content draws text (the band shows only there).
  TextShimmerModifier(platform::Scheduler& scheduler, QWidget* content, std::function<QRegion()> textArea,
                      QWidget* parent);
  ~TextShimmerModifier() override;

  void setActive(bool active);
  bool isActive() const { return active_; }
  qreal phase() const { return phase_; }
  bool isSweeping() const { return animation_.state() == QAbstractAnimation::Running; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void startSweep();

  platform::Scheduler& scheduler_;
  QPointer<QWidget> content_;
  QPointer<QGraphicsOpacityEffect> dimming_;
  std::function<QRegion()> textArea_;
  bool active_ = false;
  qreal phase_ = kRestPhase;
  platform::WorkItemRef pendingStart_;
  QVariantAnimation animation_;
};

}  // namespace zq
