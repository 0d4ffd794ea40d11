#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/x11/KeyboardSynth.h"

namespace zq::platform {

// Gives a synthetic key (virtual key code and modifier mask) its meaning on a Linux desktop:
// command is the editing accelerator modifier (Ctrl), option+arrow word moves are Ctrl+arrow,
// and a terminal, where Ctrl+C interrupts and Ctrl+V inserts a control character, copies and
// pastes with Ctrl+Shift+C/V; a terminal without a copy chord (the xterm family) gets no copy
// keystroke and pastes PRIMARY with Shift+Insert.
struct X11KeyTranslation {
  struct Chord {
    uint32_t keysym = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;
    bool operator==(const Chord&) const = default;
  };

  using FrontChords = KeyboardSynth::FrontChords;

  // Nothing for a key code this desktop has no key for, and for a copy sent to a terminal
  // without a copy chord.
  static std::optional<Chord> translate(uint16_t keyCode, uint64_t flags, FrontChords front);
  static std::optional<Chord> translate(uint16_t keyCode, uint64_t flags, bool terminal) {
    return translate(keyCode, flags, terminal ? FrontChords::terminal : FrontChords::editor);
  }
  // The keysym that types one Unicode code point (Latin-1 keysyms where they exist, the
  // Unicode keysym range otherwise; line breaks are Return, tabs Tab); nothing for other
  // control characters and surrogates.
  static std::optional<uint32_t> keysymForCodePoint(char32_t codePoint);
  // The chords of a window by its WM_CLASS (instance or class).
  static FrontChords chordsForWindowClass(const QString& wmClass);
  // Whether a window's WM_CLASS (instance or class) names a terminal emulator.
  static bool isTerminalWindowClass(const QString& wmClass) {
    return chordsForWindowClass(wmClass) != FrontChords::editor;
  }
};

}  // namespace zq::platform
