#pragma once

namespace zq::platform {

// Whether the application shows as an ordinary one (a taskbar/switcher entry) while one of its
// windows is open, or stays a tray-only accessory. Linux has no Dock: the policy is only recorded,
// so the windows that switch it keep their save-and-restore logic and tests can read it back.
class ActivationPolicy {
 public:
  enum class Policy { regular, accessory, prohibited };

  virtual ~ActivationPolicy() = default;
  virtual Policy activationPolicy() const = 0;
  virtual void setActivationPolicy(Policy policy) = 0;
};

// The Linux adapter: keeps the value and nothing else. A tray application starts as an accessory.
class RecordedActivationPolicy final : public ActivationPolicy {
 public:
  Policy activationPolicy() const override { return policy_; }
  void setActivationPolicy(Policy policy) override { policy_ = policy; }

 private:
  Policy policy_ = Policy::accessory;
};

}  // namespace zq::platform
