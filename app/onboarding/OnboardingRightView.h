#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "app/onboarding/OnboardingStep.h"
#include "app/onboarding/OnboardingStepBinding.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

class ConfettiEmitterView;
class OnboardingLoopingVideoView;
class OnboardingManager;
class OnboardingVideoControls;

// The right pane: over the sand gradient, what the step shows. Steps one and two a looping video
// with its play and pause control, step three the set-up check, step four the practice (always
// light), step five the launch tiles with a confetti burst behind them, switched on a turn of the
// loop after the step appears. A step with nothing of its own would show the step's still.
class OnboardingRightView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 600;
  static const QString kGradientResource;  // "images/gradient-sand-background.png"
  static const QString kVideoNames[2];     // "onboarding-visual-demo", "onboarding-visual-access"

  OnboardingRightView(OnboardingManager& manager, QList<OnboardingStep> steps, OnboardingStepBinding currentStep,
                      QWidget* parent = nullptr);
  ~OnboardingRightView() override;

  int displayedStep() const;
  QWidget* content() const { return content_; }
  OnboardingLoopingVideoView* video() const { return video_; }
  OnboardingVideoControls* videoControls() const { return controls_; }
  ConfettiEmitterView* confetti() const { return confetti_; }
  bool isConfettiActive() const;
  bool isVideoPlaying() const { return isVideoPlaying_; }
  bool hasGradient() const { return !gradient_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* makeContent(int step);
  void handleStepChange(int step);
  void toggleVideo();

  OnboardingManager& manager_;
  QList<OnboardingStep> steps_;
  OnboardingStepBinding currentStep_;
  QImage gradient_;
  QWidget* content_ = nullptr;
  OnboardingLoopingVideoView* video_ = nullptr;
  OnboardingVideoControls* controls_ = nullptr;
  ConfettiEmitterView* confetti_ = nullptr;
  platform::WorkItemRef confettiWorkItem_;
  bool isVideoPlaying_ = true;
};

}  // namespace zq
