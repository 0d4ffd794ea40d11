#pragma once

#include <optional>

#include "app/actionmenu/ActionType.h"

namespace zq {

// The outcome of validating or setting a binding.
struct HotkeyUpdateResult {
  enum class Kind { conflict, reserved, accepted, cleared };

  Kind kind = Kind::accepted;
  // With `conflict`: the action that already holds the combination.
  std::optional<ActionType> conflictingAction;

  static HotkeyUpdateResult conflict(ActionType other) { return {Kind::conflict, other}; }
  static HotkeyUpdateResult reserved() { return {Kind::reserved, std::nullopt}; }
  static HotkeyUpdateResult accepted() { return {Kind::accepted, std::nullopt}; }
  static HotkeyUpdateResult cleared() { return {Kind::cleared, std::nullopt}; }

  bool operator==(const HotkeyUpdateResult&) const = default;
};

}  // namespace zq
