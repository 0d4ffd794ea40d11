/*
 * Turns a key press during recording into an outcome. A modifier alone keeps recording. Otherwise
 * the X key code is translated to a virtual key code, and that code decides between cancel, clear,
 * or a shortcut built from the code, the held modifiers and the code's label character.
 */
#include "app/settings/KeyRecording.h"

#include <QKeyEvent>

#include "app/settings/KeyCodeCharacters.h"
#include "platform/x11/X11KeyboardLayout.h"

namespace zq {

bool KeyRecording::isModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    // Caps Lock counts as a modifier here, so pressing it alone neither cancels nor records.
    case Qt::Key_CapsLock:
      return true;
    default:
      return false;
  }
}

uint64_t KeyRecording::modifierFlags(Qt::KeyboardModifiers modifiers) {
  uint64_t flags = 0;
  // Meta maps to command and Alt to option; any other Qt modifier, such as keypad, is dropped. For
  // example, Meta+Shift gives kCommand | kShift.
  if (modifiers & Qt::MetaModifier) flags |= KeyboardShortcut::kCommand;
  if (modifiers & Qt::ShiftModifier) flags |= KeyboardShortcut::kShift;
  if (modifiers & Qt::AltModifier) flags |= KeyboardShortcut::kOption;
  if (modifiers & Qt::ControlModifier) flags |= KeyboardShortcut::kControl;
  return flags;
}

KeyRecording KeyRecording::interpret(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t xKeycode, uint32_t xState) {
  if (isModifierKey(qtKey)) return {Kind::keepRecording, std::nullopt};
  const std::optional<uint16_t> code = platform::X11KeyboardLayout::virtualKeyCode(xKeycode, xState);
  // With no virtual code the key cannot be recorded, so recording continues unless Qt reports
  // Escape.
  if (!code) {
    // An event without a physical key (synthesised by an input method) can still be Escape.
    if (qtKey == Qt::Key_Escape) return {Kind::cancel, std::nullopt};
    return {Kind::keepRecording, std::nullopt};
  }
  // Escape and the delete keys are compared by virtual code, so held modifiers do not matter:
  // Shift+Escape still cancels.
  if (*code == kEscapeKey) return {Kind::cancel, std::nullopt};
  if (*code == kBackspaceKey || *code == kForwardDeleteKey) return {Kind::clear, std::nullopt};
  KeyboardShortcut shortcut;
  shortcut.keyCode = *code;
  shortcut.modifiers = modifierFlags(modifiers);
  shortcut.character = KeyCodeCharacters::character(*code);
  return {Kind::record, shortcut};
}

KeyRecording KeyRecording::interpret(const QKeyEvent& event) {
  // The event's native scan code and native modifiers stand in as the X key code and state.
  return interpret(event.key(), event.modifiers(), event.nativeScanCode(), event.nativeModifiers());
}

}  // namespace zq
