#pragma once

#include <functional>
#include <optional>

namespace zq {

// What the rest of the application asks of onboarding: open it at a step, bring its window back,
// end it, and read where it stands. The onboarding manager is the one implementation; the shell's
// tests record calls through a fake of this.
class OnboardingControl {
 public:
  virtual ~OnboardingControl() = default;

  // Opens the window at `step` (clamped to 1…5), or brings an open one forward at that step.
  virtual void show(int step, std::function<void()> completion) = 0;
  // Makes the open window key and main again; logs a failure line when there is none.
  virtual void refocus() = 0;
  // Closes the window and ends the run; nothing when no run is in progress.
  virtual void close() = 0;

  virtual bool isActive() const = 0;
  // None while no onboarding runs.
  virtual std::optional<int> currentStep() const = 0;
  virtual int currentStage() const = 0;
  virtual int currentExampleIndex() const = 0;
};

}  // namespace zq
