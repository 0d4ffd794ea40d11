#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zq {

// One key binding as recorded: a virtual key code, the raw modifier flags (other bits such as
// caps lock or device bits may be present) and the key's character, used for labels only.
struct KeyboardShortcut {
  static constexpr uint64_t kShift = 0x20000;
  static constexpr uint64_t kControl = 0x40000;
  static constexpr uint64_t kOption = 0x80000;
  static constexpr uint64_t kCommand = 0x100000;
  // Command, option, control and shift: the only bits that tell bindings apart.
  static constexpr uint64_t kSignificantModifiers = 0x1E0000;

  uint32_t keyCode = 0;
  uint64_t modifiers = 0;
  std::optional<QString> character;

  bool operator==(const KeyboardShortcut&) const = default;

  uint64_t maskedModifiers() const { return modifiers & kSignificantModifiers; }
  // Same key code and same masked modifiers; the character and other bits do not count.
  bool sameCombination(const KeyboardShortcut& other) const {
    return keyCode == other.keyCode && maskedModifiers() == other.maskedModifiers();
  }

  // The key part of the stored label: the character upper-cased, else a symbol or name by key
  // code ("↩", "Space", arrows), else the code's own character, else the code in hexadecimal.
  QString keyDisplayName() const;
  // The stored label, e.g. "⌘⇧X": ⌘, ⇧, ⌥, ⌃ in that order, then keyDisplayName.
  QString displayString() const;
  // What people on this desktop read, e.g. "Super+Shift+X".
  QString linuxLabel() const;
};

}  // namespace zq
