/*
 * Wraps a QVariantAnimation whose every frame is written to value_ and then reported through
 * onChange_. target_ records the goal immediately, so callers can read the state before the
 * animation ends.
 */
#include "app/ui/AnimatedValue.h"

namespace zq {

AnimatedValue::AnimatedValue(qreal initial, std::function<void()> onChange, QObject* parent)
    : QObject(parent), value_(initial), target_(initial), onChange_(std::move(onChange)) {
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    value_ = value.toReal();
    if (onChange_) onChange_();
  });
}

void AnimatedValue::animateTo(qreal target, int durationMs, QEasingCurve::Type curve) {
  // The +1 offsets let a target of 0 compare equal to 0. An unchanged target returns here and
  // leaves any running animation alone.
  if (qFuzzyCompare(target + 1.0, target_ + 1.0)) return;
  target_ = target;
  animation_.stop();
  if (durationMs <= 0) {
    jumpTo(target);
    return;
  }
  // Starting from the value shown now lets a reversed hover ease back from mid-way.
  animation_.setStartValue(value_);
  animation_.setEndValue(target);
  animation_.setDuration(durationMs);
  animation_.setEasingCurve(curve);
  animation_.start();
}

void AnimatedValue::jumpTo(qreal target) {
  animation_.stop();
  target_ = target;
  value_ = target;
  if (onChange_) onChange_();
}

}  // namespace zq
