#pragma once

#include <QList>

#include "platform/desktop/ActivationPolicy.h"

namespace zq::platform::testing {

// Records every policy set, starting from the one the test gives.
class FakeActivationPolicy final : public ActivationPolicy {
 public:
  explicit FakeActivationPolicy(Policy initial = Policy::accessory) : policy_(initial) {}

  Policy activationPolicy() const override { return policy_; }
  void setActivationPolicy(Policy policy) override {
    policy_ = policy;
    changes << policy;
  }

  QList<Policy> changes;

 private:
  Policy policy_;
};

}  // namespace zq::platform::testing
