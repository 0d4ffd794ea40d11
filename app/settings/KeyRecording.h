#pragma once

#include <Qt>
#include <cstdint>
#include <optional>

#include "app/actionmenu/KeyboardShortcut.h"

class QKeyEvent;

namespace zq {

// What one key press means to a recorder that is recording: Escape stops without a change,
// BackSpace and Delete clear the binding, a modifier key alone keeps recording, and any other
// key becomes a shortcut of its physical key (the keysym at shift level 0, so Super+Shift+4 is
// the 4 key) with the held modifiers: Super as command, Alt as option, Ctrl as control.
struct KeyRecording {
  static constexpr uint32_t kEscapeKey = 53;
  static constexpr uint32_t kBackspaceKey = 51;
  static constexpr uint32_t kForwardDeleteKey = 117;

  enum class Kind { cancel, clear, keepRecording, record };

  Kind kind = Kind::keepRecording;
  std::optional<KeyboardShortcut> shortcut;  // with `record`

  // `xKeycode` and `xState` are the event's native scan code and modifiers.
  static KeyRecording interpret(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t xKeycode, uint32_t xState);
  static KeyRecording interpret(const QKeyEvent& event);
  static uint64_t modifierFlags(Qt::KeyboardModifiers modifiers);
  static bool isModifierKey(int qtKey);
};

}  // namespace zq
