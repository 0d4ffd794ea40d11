#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

namespace zq::platform {

// Synthetic keyboard input to whatever application has the keyboard focus. Events speak the
// stored vocabulary of virtual key codes and modifier masks; the adapter gives them their
// meaning on this desktop (command is the editing accelerator modifier, terminals get their own
// copy and paste chords, characters missing from the keymap are still typed).
class KeyboardSynth {
 public:
  // Virtual key codes.
  struct Key {
    static constexpr uint16_t A = 0;
    static constexpr uint16_t C = 8;
    static constexpr uint16_t V = 9;
    static constexpr uint16_t Return = 36;
    static constexpr uint16_t Tab = 48;
    static constexpr uint16_t Space = 49;
    static constexpr uint16_t Delete = 51;  // Backspace
    static constexpr uint16_t Escape = 53;
    static constexpr uint16_t ForwardDelete = 117;
    static constexpr uint16_t LeftArrow = 123;
    static constexpr uint16_t RightArrow = 124;
    static constexpr uint16_t DownArrow = 125;
    static constexpr uint16_t UpArrow = 126;
  };
  // Modifier flag masks.
  struct Flag {
    static constexpr uint64_t Shift = 0x20000;
    static constexpr uint64_t Control = 0x40000;
    static constexpr uint64_t Option = 0x80000;
    static constexpr uint64_t Command = 0x100000;
  };

  // One key event. Text rides on a key-down and is typed as it stands, whatever the key code.
  struct Event {
    uint16_t keyCode = 0;
    uint64_t flags = 0;
    bool keyDown = true;
    QString text;
    bool operator==(const Event&) const = default;
  };

  // How the application in front takes the copy and paste chords: editors Ctrl+C/V, terminals
  // Ctrl+Shift+C/V, and the terminals without a copy chord (the xterm family) no copy keystroke
  // at all (their selection is already in PRIMARY) and Shift+Insert to paste.
  enum class FrontChords { editor, terminal, terminalWithoutCopy };

  virtual ~KeyboardSynth() = default;

  // Posts one event. Modifiers the person still holds (a hot key's Shift, say) do not leak into
  // it. Answers false when the event could not be made; nothing was posted then.
  virtual bool post(const Event& event) = 0;
  // The modifier flags of the keys held down right now.
  virtual uint64_t heldModifiers() = 0;
  // Whether the key with this virtual key code is held down right now (the keyboard's state, not
  // what any window was told).
  virtual bool isKeyDown(uint16_t keyCode) = 0;
  virtual FrontChords frontChords() = 0;
  // Waits between synthetic events (the caller's thread is blocked; fakes move virtual time).
  virtual void pause(std::chrono::microseconds duration) = 0;
};

}  // namespace zq::platform
