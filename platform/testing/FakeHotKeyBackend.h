#pragma once

#include <QString>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/x11/HotKeyBackend.h"

namespace zq::platform::testing {

// Records registrations and fires presses and releases through the installed handlers. Answers
// like the X11 adapter: a combination held by another application or already registered here
// is kHotKeyExistsErr, a key code without a key is kHotKeyInvalidErr.
class FakeHotKeyBackend final : public HotKeyBackend {
 public:
  struct Registration {
    uint32_t keyCode = 0;
    uint32_t modifiers = 0;
    HotKeyID id;
    HotKeyRef ref = 0;
  };

  int32_t registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id, HotKeyRef& ref) override;
  int32_t unregisterHotKey(HotKeyRef ref) override;
  // From a delivered press until its release.
  bool isHotKeyHeld() const override { return !held_.empty(); }

  // Another application holds this combination from now on.
  void holdElsewhere(uint32_t keyCode, uint32_t modifiers) { heldElsewhere_.insert({keyCode, modifiers}); }

  // The person presses or releases a combination: delivered when a registration matches; the
  // answer of the handlers, or nothing when no registration matched.
  std::optional<int32_t> press(uint32_t keyCode, uint32_t modifiers);
  std::optional<int32_t> release(uint32_t keyCode, uint32_t modifiers);
  // Any event as it stands.
  int32_t send(const Event& event) { return dispatch(event); }

  const std::vector<Registration>& active() const { return active_; }
  // Every registration attempt: key code, modifiers, identifier number and the answer.
  struct Attempt {
    uint32_t keyCode;
    uint32_t modifiers;
    uint32_t id;
    int32_t status;
    bool operator==(const Attempt&) const = default;
  };
  std::vector<Attempt> attempts;
  int unregisterCount = 0;

 private:
  std::optional<int32_t> deliver(EventKind kind, uint32_t keyCode, uint32_t modifiers);

  std::set<std::pair<uint32_t, uint32_t>> heldElsewhere_;
  std::set<std::pair<uint32_t, uint32_t>> held_;
  std::vector<Registration> active_;
  HotKeyRef nextRef_ = 1;
};

}  // namespace zq::platform::testing
