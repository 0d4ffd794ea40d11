/*
 * Draws a loading shimmer over a content widget. setActive(true) dims the content through an
 * opacity effect and schedules a delayed start on the scheduler. That start runs an endless
 * animation moving phase_ from −1 to 1, and each new value repaints a rotated gradient band
 * clipped to the text area. setActive(false) removes the dimming, cancels any pending start, stops
 * the animation and puts the phase back to rest.
 */
#include "app/review/TextShimmerModifier.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

namespace zq {

qreal TextShimmerModifier::bandOffset(qreal contentWidth, qreal phase) {
  // Maps phase −1…1 onto an offset from −400 to width + 400, so the band begins and ends off the
  // content. For example, width 600 at phase 0 gives (600 + 800) × 0.5 − 400 = 300.
  return (contentWidth + 2 * kTravelMargin) * ((phase + 1) / 2) - kTravelMargin;
}

QPolygonF TextShimmerModifier::bandPolygon(const QSizeF& size, qreal phase) {
  // The height grows with the content's width and adds a margin.
  const qreal height = size.width() * 0.58 + size.height() + 100;
  const QRectF band(0, 0, kBandWidth, height);
  QTransform transform;
  transform.translate(bandOffset(size.width(), phase), 0);
  // Rotating about the band's centre, not the origin, keeps bandOffset as the band's horizontal
  // placement.
  transform.translate(band.center().x(), band.center().y());
  transform.rotate(kRotationDegrees);
  transform.translate(-band.center().x(), -band.center().y());
  return transform.map(QPolygonF(band));
}

TextShimmerModifier::TextShimmerModifier(platform::Scheduler& scheduler, QWidget* content,
                                         std::function<QRegion()> textArea, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), content_(content), textArea_(std::move(textArea)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  animation_.setStartValue(-1.0);
  animation_.setEndValue(1.0);
  animation_.setDuration(kAnimationDurationMs);
  // A loop count of −1 repeats until setActive(false) stops the animation.
  animation_.setLoopCount(-1);
  animation_.setEasingCurve(QEasingCurve::Linear);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    // Drops values that arrive while inactive, so phase_ stays at rest.
    if (!active_) return;
    phase_ = value.toReal();
    update();
  });
}

TextShimmerModifier::~TextShimmerModifier() {
  if (pendingStart_) pendingStart_->cancel();
}

void TextShimmerModifier::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (content_) {
    // A new effect is made only while none exists. Clearing the graphics effect on deactivation
    // deletes it, and the QPointer then reads null, so the next activation makes a fresh one.
    if (active_ && !dimming_) {
      dimming_ = new QGraphicsOpacityEffect(content_);
      dimming_->setOpacity(kActiveOpacity);
      content_->setGraphicsEffect(dimming_);
    } else if (!active_ && dimming_) {
      content_->setGraphicsEffect(nullptr);  // deletes the effect
    }
  }
  if (active_) {
    // Schedules a start only from the rest phase; otherwise it returns before the update below.
    if (phase_ != kRestPhase) return;
    if (pendingStart_) pendingStart_->cancel();
    QPointer<TextShimmerModifier> self(this);
    // The QPointer skips the callback if the widget is gone, and the active_ check skips it after
    // a deactivation.
    pendingStart_ = scheduler_.after(kStartDelay, [self] {
      if (self && self->active_) self->startSweep();
    });
  } else {
    if (pendingStart_) pendingStart_->cancel();
    pendingStart_.reset();
    animation_.stop();
    phase_ = kRestPhase;
  }
  update();
}

void TextShimmerModifier::startSweep() {
  // The scheduled item has fired, so its handle is dropped.
  pendingStart_.reset();
  // Stopping first makes start() begin again from −1 even if the animation was running.
  animation_.stop();
  animation_.start();
}

void TextShimmerModifier::paintEvent(QPaintEvent*) {
  if (!active_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The clip limits the band to where the content draws text.
  if (textArea_) painter.setClipRegion(textArea_());
  const QPolygonF band = bandPolygon(size(), phase_);
  const QRectF box = band.boundingRect();
  // Leading to trailing across the band, in the band's own rotated direction.
  QTransform rotation;
  rotation.rotate(kRotationDegrees);
  const QPointF center = box.center();
  // Half the band's width along the rotated x axis sets the gradient across the band. It runs from
  // clear at one edge, to peak opacity at the centre, and back to clear.
  const QPointF across = rotation.map(QPointF(kBandWidth / 2, 0));
  QLinearGradient gradient(center - across, center + across);
  gradient.setColorAt(0, QColor(0, 0, 0, 0));
  gradient.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, kBandPeakOpacity));
  gradient.setColorAt(1, QColor(0, 0, 0, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawPolygon(band);
}

}  // namespace zq
