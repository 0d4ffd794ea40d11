#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/actionmenu/KeyboardShortcut.h"
#include "app/onboarding/OnboardingControl.h"
#include "app/onboarding/OnboardingServices.h"
#include "app/onboarding/OnboardingStep.h"
#include "app/onboarding/OnboardingStepBinding.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "platform/desktop/ActivationPolicy.h"
#include "platform/foundation/Scheduler.h"

class QWidget;

namespace zq {

class OnboardingWindowController;

// Drives onboarding: opens its window at a step, owns the step both panes show, switches the
// application to the regular activation policy while the window is open and puts the previous
// one back afterwards, and ends the run when the window closes. One per process. Main thread.
//
// Nothing here is destroyed from inside its own callbacks: panes replaced on a step change and
// the controller of a closed window go with deleteLater, and work that comes later (the refocus
// log) checks that its window still exists.
class OnboardingManager : public QObject, public OnboardingControl {
  Q_OBJECT

 public:
  static constexpr platform::Millis kRefocusStateLogDelay{50};
  static const QString kOnboardingClosedReason;  // "onboardingClosed"

  explicit OnboardingManager(OnboardingServices services, QObject* parent = nullptr);
  ~OnboardingManager() override;

  void show(int step, std::function<void()> completion) override;
  void refocus() override;
  void close() override;
  // Ends the run's bookkeeping (the window's close handling calls it too); nothing after the run
  // ended.
  void finish();

  bool isActive() const override { return isActive_; }
  std::optional<int> currentStep() const override;
  int currentStage() const override { return currentStage_; }
  int currentExampleIndex() const override { return currentExampleIndex_; }
  // Written by the step panels.
  void setCurrentStage(int stage) { currentStage_ = stage; }
  void setCurrentExampleIndex(int index) { currentExampleIndex_ = index; }

  // Writes the step as Back and Continue do: a value outside 1…5 is clamped. Nothing without a run.
  void setStep(int step);

  // The polish shortcut now: the stored one, else the default table's, else Super+Shift+X.
  KeyboardShortcut polishShortcut() const;
  // Where the shortcuts live: the panes follow its changes.
  HotkeyConfigurationService& hotkeyConfiguration() const;
  QString shortcutDisplayText() const;
  QList<OnboardingStep> steps() const { return OnboardingStep::allSteps(polishShortcut()); }

  OnboardingWindowController* windowController() const { return windowController_; }
  QWidget* window() const;
  const std::function<void()>& completion() const { return onComplete_; }
  const std::optional<platform::ActivationPolicy::Policy>& previousActivationPolicy() const {
    return previousActivationPolicy_;
  }
  const OnboardingServices& services() const { return services_; }

 private:
  void rebuildViews(int step);
  void activateWindow();
  void logRefocusState(QPointer<QWidget> window);

  OnboardingServices services_;
  QPointer<OnboardingWindowController> windowController_;
  std::shared_ptr<int> stepCell_;
  std::optional<OnboardingStepBinding> binding_;
  std::function<void()> onComplete_;
  std::optional<platform::ActivationPolicy::Policy> previousActivationPolicy_;
  bool isActive_ = false;
  int currentStage_ = 0;
  int currentExampleIndex_ = 0;
};

}  // namespace zq
