#pragma once

#include <QList>

#include "platform/desktop/ActivationPolicy.h"

namespace zq::platform::testing {

// Keeps the policy and every change asked for, in order.
class FakeActivationPolicy final : public ActivationPolicy {
 public:
  Policy current() const override { return policy; }
  void set(Policy next) override {
    policy = next;
    changes << next;
  }

  Policy policy = Policy::accessory;
  QList<Policy> changes;
};

}  // namespace zq::platform::testing
