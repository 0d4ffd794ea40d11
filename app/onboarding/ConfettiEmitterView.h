#pragma once

#include <QWidget>

#include "app/onboarding/ConfettiEmitter.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// The confetti over the last onboarding step, switched on and off with one flag. It paints the
// ConfettiEmitter's pieces (flipped from the model's y-up space), never takes the mouse and is
// kept out of the accessibility tree. Its frame timer runs on the Scheduler's clock only while
// pieces can be alive: from switching on until the last piece has landed after switching off.
class ConfettiEmitterView : public QWidget {
  Q_OBJECT

 public:
  // About 60 frames a second.
  static constexpr platform::Millis kFrameInterval{16};

  // `seed` makes the random numbers of a run repeatable (tests, pictures).
  ConfettiEmitterView(platform::Scheduler& scheduler, quint32 seed, QWidget* parent = nullptr);
  explicit ConfettiEmitterView(platform::Scheduler& scheduler, QWidget* parent = nullptr);
  ~ConfettiEmitterView() override;

  // Emission on or off; the same value again changes nothing.
  void setActive(bool active);
  bool isActive() const { return emitter_.isActive(); }
  const ConfettiEmitter& emitter() const { return emitter_; }
  bool isFrameTimerRunning() const { return frameTimer_ != nullptr; }

  // Moves the model to the scheduler's time and repaints (the frame timer's work).
  void renderFrame();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  qreal mediaTime() const;
  void startFrames();
  void stopFrames();

  platform::Scheduler& scheduler_;
  ConfettiEmitter emitter_;
  platform::WorkItemRef frameTimer_;
};

}  // namespace zq
