#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>
#include <functional>

namespace zq {

// One number of a view's look (an opacity, a scale) that eases to each new target. The target is
// known at once, so state is read from `target()`; `value()` is what is painted right now.
class AnimatedValue : public QObject {
  Q_OBJECT

 public:
  AnimatedValue(qreal initial, std::function<void()> onChange, QObject* parent = nullptr);

  void animateTo(qreal target, int durationMs, QEasingCurve::Type curve);
  // Ends any animation at `target`.
  void jumpTo(qreal target);

  qreal value() const { return value_; }
  qreal target() const { return target_; }

 private:
  QVariantAnimation animation_;
  qreal value_;
  qreal target_;
  std::function<void()> onChange_;
};

}  // namespace zq
