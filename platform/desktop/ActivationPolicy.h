#pragma once

namespace zq::platform {

// Whether the application presents itself as a regular application or only through its tray
// icon. Linux has no Dock, so the policy changes nothing on screen: it is kept so the windows that
// switch it while they are open can put back what they found.
class ActivationPolicy {
 public:
  enum class Policy { regular, accessory, prohibited };

  virtual ~ActivationPolicy() = default;

  virtual Policy current() const = 0;
  virtual void set(Policy policy) = 0;
};

}  // namespace zq::platform
