#pragma once

#include <functional>
#include <memory>

namespace zq {

// The current step as both panes share it: reading gives the cell's value; writing goes through
// the manager, which stores it and moves the window to that step. Made anew for every run.
struct OnboardingStepBinding {
  std::function<int()> get;
  std::function<void(int)> set;
};

}  // namespace zq
