#pragma once

#include "platform/desktop/ActivationPolicy.h"

namespace zq::platform {

// The Linux activation policy: remembered, with no effect on the desktop. A tray application
// starts as an accessory.
class RecordedActivationPolicy final : public ActivationPolicy {
 public:
  Policy activationPolicy() const override { return policy_; }
  void setActivationPolicy(Policy policy) override { policy_ = policy; }

 private:
  Policy policy_ = Policy::accessory;
};

}  // namespace zq::platform
