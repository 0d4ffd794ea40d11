#pragma once

namespace zq::platform {

// Whether the application shows as a regular application (its windows come to the front and it
// is listed among running applications) or stays an accessory of the tray. A Linux desktop has
// no Dock to add or remove us from, so the adapter only remembers the policy; windows that need
// the regular policy while they are open still switch it, so the choice stays in one place.
class ActivationPolicy {
 public:
  enum class Policy { regular, accessory, prohibited };

  virtual ~ActivationPolicy() = default;

  virtual Policy activationPolicy() const = 0;
  virtual void setActivationPolicy(Policy policy) = 0;
};

}  // namespace zq::platform
