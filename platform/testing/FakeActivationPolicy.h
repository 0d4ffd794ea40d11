#pragma once

#include <vector>

#include "platform/desktop/ActivationPolicy.h"

namespace zq::platform::testing {

// Remembers the policy like the Linux adapter and records every change asked for, in order.
class FakeActivationPolicy final : public ActivationPolicy {
 public:
  explicit FakeActivationPolicy(Policy initial = Policy::accessory) : policy_(initial) {}

  Policy activationPolicy() const override { return policy_; }
  void setActivationPolicy(Policy policy) override {
    policy_ = policy;
    changes_.push_back(policy);
  }

  const std::vector<Policy>& changes() const { return changes_; }

 private:
  Policy policy_;
  std::vector<Policy> changes_;
};

}  // namespace zq::platform::testing
