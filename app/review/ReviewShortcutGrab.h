#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/x11/HotKeyBackend.h"

namespace zq {

// The review window's two chords, Super+Alt+Return and Super+Alt+BackSpace, taken on the whole
// desktop while the window shows. The window never takes the keyboard, and a key monitor only
// observes: without the grab the focused application gets the chord too, and a multi-line text
// view types the Return over the selection just before the apply writes. A chord another client
// holds is logged once and left to the key monitor. Destroying the grab releases both chords.
// Main thread only.
class ReviewShortcutGrab {
 public:
  // A hot-key identity of our own, so the application's hot keys never take these presses.
  static constexpr uint32_t kSignature = 0x5A517276;  // 'ZQrv'
  using OnPress = std::function<void(uint16_t keyCode, uint64_t modifierFlags)>;

  ReviewShortcutGrab(platform::HotKeyBackend& backend, OnPress onPress);
  ~ReviewShortcutGrab();
  ReviewShortcutGrab(const ReviewShortcutGrab&) = delete;
  ReviewShortcutGrab& operator=(const ReviewShortcutGrab&) = delete;

  // Whether a key press with these flags is one only this grab sees (the key monitor then
  // leaves it alone).
  bool takes(uint16_t keyCode, uint64_t modifierFlags) const;
  size_t grabbedCount() const { return grabs_.size(); }

 private:
  struct Grab {
    uint16_t keyCode = 0;
    uint32_t id = 0;
    platform::HotKeyBackend::HotKeyRef ref = 0;
  };

  platform::HotKeyBackend& backend_;
  OnPress onPress_;
  std::vector<Grab> grabs_;
  platform::HotKeyBackend::HandlerToken handler_;
};

}  // namespace zq
