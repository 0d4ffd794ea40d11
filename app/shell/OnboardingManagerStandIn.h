#pragma once

#include <functional>
#include <optional>

namespace zq {

// Stand-in for the onboarding manager until the onboarding window exists: remembers what it was
// asked to do and shows nothing.
class OnboardingManagerStandIn {
 public:
  bool isActive = false;
  std::optional<int> currentStep;
  int currentStage = 0;

  // Opens onboarding at `step` (1 to 5).
  void show(int step, std::function<void()> completion) {
    currentStep = step;
    completion_ = std::move(completion);
    ++showCount;
  }

  // Brings the onboarding window back to the front.
  void refocus() { ++refocusCount; }

  int showCount = 0;
  int refocusCount = 0;

 private:
  std::function<void()> completion_;
};

}  // namespace zq
