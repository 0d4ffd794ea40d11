#include "platform/x11/X11KeyboardLayout.h"

#include <QGuiApplication>
#include <memory>

#include "platform/x11/VirtualKeyTable.h"

#include <xkbcommon/xkbcommon.h>

// Last: Xlib defines macros that clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace zq::platform {

namespace {

// X keycodes run from 8 to 255.
constexpr uint32_t kFirstXKeycode = 8;
constexpr uint32_t kLastXKeycode = 255;
// The key group sits in bits 13 and 14 of a core event state.
constexpr uint32_t kGroupShift = 13;
constexpr uint32_t kGroupMask = 0x3;

Display* qtDisplay() {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

// The US layout on evdev keycodes, built once, for runs without an X display.
struct DefaultKeymap {
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;

  DefaultKeymap() {
    context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return;
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  }
  ~DefaultKeymap() {
    if (keymap) xkb_keymap_unref(keymap);
    if (context) xkb_context_unref(context);
  }
};

std::optional<uint32_t> fromDefaultKeymap(uint32_t xKeycode) {
  static DefaultKeymap keymap;
  if (!keymap.keymap) return std::nullopt;
  const xkb_keysym_t* syms = nullptr;
  const int count = xkb_keymap_key_get_syms_by_level(keymap.keymap, xKeycode, 0, 0, &syms);
  if (count < 1 || syms[0] == XKB_KEY_NoSymbol) return std::nullopt;
  return uint32_t(syms[0]);
}

}  // namespace

std::optional<uint32_t> X11KeyboardLayout::baseKeysym(uint32_t xKeycode, uint32_t xState) {
  if (xKeycode < kFirstXKeycode || xKeycode > kLastXKeycode) return std::nullopt;
  if (Display* display = qtDisplay()) {
    const unsigned group = (xState >> kGroupShift) & kGroupMask;
    const KeySym sym = XkbKeycodeToKeysym(display, KeyCode(xKeycode), int(group), 0);
    if (sym != NoSymbol) return uint32_t(sym);
    // A group the key does not have falls back to the first, as the server itself does.
    const KeySym first = XkbKeycodeToKeysym(display, KeyCode(xKeycode), 0, 0);
    if (first == NoSymbol) return std::nullopt;
    return uint32_t(first);
  }
  return fromDefaultKeymap(xKeycode);
}

std::optional<uint16_t> X11KeyboardLayout::virtualKeyCode(uint32_t xKeycode, uint32_t xState) {
  const std::optional<uint32_t> sym = baseKeysym(xKeycode, xState);
  if (!sym) return std::nullopt;
  return VirtualKeyTable::keyCode(*sym);
}

}  // namespace zq::platform
