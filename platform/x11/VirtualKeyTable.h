#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zq::platform {

// The stored virtual key codes (ANSI layout numbering) and the X keysyms of the same keys, one
// to one, both ways. Shared by the synthetic keyboard, the global hot keys and the key recorder.
struct VirtualKeyTable {
  // The keysym of a virtual key code (letters as their lower-case keysym); nothing for a code
  // this desktop has no key for (the modifier keys themselves included).
  static std::optional<uint32_t> keysym(uint16_t keyCode);
  // The virtual key code of a keysym (either case of a letter); nothing for keys the table lacks.
  static std::optional<uint16_t> keyCode(uint32_t keysym);
  // What people call the key on this desktop: the upper-case character of a key that types one
  // ("A", "=", "0"), else the key's name ("Return", "Tab", "Left", "F11", "KP_Enter"); nothing
  // for a code the table lacks.
  static std::optional<QString> keyName(uint16_t keyCode);
};

}  // namespace zq::platform
