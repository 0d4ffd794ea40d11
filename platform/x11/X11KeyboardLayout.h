#pragma once

#include <cstdint>
#include <optional>

namespace zq::platform {

// What a physical key is, whatever modifiers were held: the keysym at shift level 0 of an X
// keycode, so Super+Shift+4 reads as the 4 key, never as "$". On an X display it asks the
// server's keymap (in the key group of the event's state); without one (offscreen runs) it
// answers from the standard US layout on evdev keycodes.
struct X11KeyboardLayout {
  static std::optional<uint32_t> baseKeysym(uint32_t xKeycode, uint32_t xState = 0);
  // The virtual key code of that keysym (VirtualKeyTable); nothing for keys it lacks.
  static std::optional<uint16_t> virtualKeyCode(uint32_t xKeycode, uint32_t xState = 0);
};

}  // namespace zq::platform
