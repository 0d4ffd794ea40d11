#pragma once

#include "platform/desktop/ActivationPolicy.h"

namespace zq::platform {

// The Linux activation policy: only remembered. A tray application starts as an accessory.
class RecordedActivationPolicy final : public ActivationPolicy {
 public:
  Policy current() const override { return policy_; }
  void set(Policy policy) override { policy_ = policy; }

 private:
  Policy policy_ = Policy::accessory;
};

}  // namespace zq::platform
