/*
 * Draws an accent pill holding a pale track and a white segment that slides across it. A looping
 * animation started in the constructor moves the phase from 0 to 1 every 1.2 s. setPhase stops
 * that animation to show one fixed frame.
 */
#include "app/rewrite/LoaderView.h"

#include <QPainter>
#include <QPainterPath>

#include "app/rewrite/OverlayPalette.h"

namespace zq {

LoaderView::LoaderView(QWidget* parent) : QWidget(parent) {
  sweep_.setStartValue(0.0);
  sweep_.setEndValue(1.0);
  sweep_.setDuration(kSweepMilliseconds);
  sweep_.setLoopCount(-1);
  connect(&sweep_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    phase_ = value.toDouble();
    update();
  });
  sweep_.start();
}

void LoaderView::setPhase(double phase) {
  // Stopping first keeps the animation from overwriting the fixed phase.
  sweep_.stop();
  phase_ = phase;
  update();
}

void LoaderView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath pill;
  pill.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.fillPath(pill, OverlayPalette::accent(palette()));

  const QRectF bar(indicatorFrame());
  // A radius of half the height gives the track and segment fully rounded ends.
  const double radius = bar.height() / 2;
  QPainterPath track;
  track.addRoundedRect(bar, radius, radius);
  QColor trackColor(Qt::white);
  trackColor.setAlphaF(0.35);
  painter.fillPath(track, trackColor);
  // The segment enters at the left and leaves at the right, clipped to the track.
  const double segment = bar.width() * kSegmentShare;
  // For a 100-wide bar the segment is 40 wide. At phase 0 it starts 40 left of the bar, just out
  // of sight; at phase 1 it starts at the bar's right end.
  const double left = bar.left() - segment + phase_ * (bar.width() + segment);
  // The clip hides the parts of the segment outside the track.
  painter.setClipPath(track);
  QPainterPath moving;
  moving.addRoundedRect(QRectF(left, bar.top(), segment, bar.height()), radius, radius);
  painter.fillPath(moving, Qt::white);
}

}  // namespace zq
