/*
 * Mimics the X11 hot-key grab: registrations sit in active_, and a press or release hands the
 * first matching registration's identifier to the inherited dispatch, with held_ feeding
 * isHotKeyHeld.
 */
#include "platform/testing/FakeHotKeyBackend.h"

#include <algorithm>

#include "platform/x11/VirtualKeyTable.h"

namespace zq::platform::testing {

int32_t FakeHotKeyBackend::registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id, HotKeyRef& ref) {
  // The ref is zeroed first so a refused registration leaves it 0; the invalid check precedes the
  // clash check, and every attempt is logged with its status.
  ref = 0;
  int32_t status = kNoErr;
  const bool ours = std::any_of(active_.begin(), active_.end(), [&](const Registration& r) {
    return r.keyCode == keyCode && r.modifiers == modifiers;
  });
  if (keyCode > 0xFFFF || !VirtualKeyTable::keysym(uint16_t(keyCode))) {
    status = kHotKeyInvalidErr;
  } else if (ours || heldElsewhere_.contains({keyCode, modifiers})) {
    status = kHotKeyExistsErr;
  }
  attempts.push_back({keyCode, modifiers, id.id, status});
  if (status != kNoErr) return status;
  // Refs start at 1 and are never reused.
  ref = nextRef_++;
  active_.push_back({keyCode, modifiers, id, ref});
  return kNoErr;
}

int32_t FakeHotKeyBackend::unregisterHotKey(HotKeyRef ref) {
  ++unregisterCount;
  // An unknown ref answers kHotKeyInvalidErr, yet the call is still counted.
  const auto erased = std::erase_if(active_, [ref](const Registration& r) { return r.ref == ref; });
  return erased ? kNoErr : kHotKeyInvalidErr;
}

std::optional<int32_t> FakeHotKeyBackend::deliver(EventKind kind, uint32_t keyCode, uint32_t modifiers) {
  const auto found = std::find_if(active_.begin(), active_.end(), [&](const Registration& r) {
    return r.keyCode == keyCode && r.modifiers == modifiers;
  });
  if (found == active_.end()) return std::nullopt;
  // The held set changes before dispatch, so handlers see isHotKeyHeld true on a press and, with
  // nothing else held, false on the release.
  if (kind == EventKind::pressed) {
    held_.insert({keyCode, modifiers});
  } else {
    held_.erase({keyCode, modifiers});
  }
  return dispatch(Event{kind, found->id});
}

std::optional<int32_t> FakeHotKeyBackend::press(uint32_t keyCode, uint32_t modifiers) {
  return deliver(EventKind::pressed, keyCode, modifiers);
}

std::optional<int32_t> FakeHotKeyBackend::release(uint32_t keyCode, uint32_t modifiers) {
  return deliver(EventKind::released, keyCode, modifiers);
}

}  // namespace zq::platform::testing
