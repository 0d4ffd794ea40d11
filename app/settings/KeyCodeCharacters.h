#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zq {

// The character a recorded key gets for its label: the key's character on the US layout
// (letters in capitals) for the 48 keys of the main block that type one. Other keys (Return,
// Tab, arrows, function and keypad keys) get none; their labels come from the key's name.
struct KeyCodeCharacters {
  static std::optional<QString> character(uint32_t keyCode);
};

}  // namespace zq
