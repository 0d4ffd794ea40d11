#include "platform/x11/XTestKeyboardSynth.h"

#include <thread>

#include "platform/x11/X11KeyTranslation.h"

// X11 headers last: they define None, Bool and KeyPress.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace zq::platform {

namespace {

constexpr int kKeymapBytes = 32;

bool isModifierKeysym(uint32_t keysym) {
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
    case XK_Control_L:
    case XK_Control_R:
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R:
    case XK_ISO_Level3_Shift:
    case XK_ISO_Level5_Shift:
    case XK_Mode_switch:
      return true;
    default:
      return false;  // lock keys are left alone: pressing one again would toggle it
  }
}

uint64_t flagForModifierKeysym(uint32_t keysym) {
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
      return KeyboardSynth::Flag::Shift;
    case XK_Control_L:
    case XK_Control_R:
      return KeyboardSynth::Flag::Control;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return KeyboardSynth::Flag::Option;
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R:
      return KeyboardSynth::Flag::Command;
    default:
      return 0;
  }
}

}  // namespace

XTestKeyboardSynth::XTestKeyboardSynth() : XTestKeyboardSynth(Options{}) {}

XTestKeyboardSynth::XTestKeyboardSynth(Options options) : options_(std::move(options)) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  XDisplayKeycodes(display_, &minKeycode_, &maxKeycode_);
  loadKeyboardMapping();
  // Spare keycodes carry no symbol at all; the highest ones are the least likely to exist on a
  // physical keyboard.
  for (int keycode = maxKeycode_; keycode >= minKeycode_; --keycode) {
    bool empty = true;
    for (int j = 0; j < keysymsPerKeycode_; ++j)
      empty = empty && mapping_[(keycode - minKeycode_) * keysymsPerKeycode_ + j] == NoSymbol;
    if (empty) spareKeycodes_.append(unsigned(keycode));
  }
  restoreTimer_.setSingleShot(true);
  restoreTimer_.setInterval(int(kSpareKeycodeRestoreDelay.count()));
  QObject::connect(&restoreTimer_, &QTimer::timeout, [this] { restoreSpareKeycodes(); });
}

XTestKeyboardSynth::~XTestKeyboardSynth() {
  if (!display_) return;
  for (unsigned keycode : heldByUs_) fakeKey(keycode, false);
  restoreSpareKeycodes();
  XCloseDisplay(display_);
}

void XTestKeyboardSynth::loadKeyboardMapping() {
  mapping_.clear();
  const int count = maxKeycode_ - minKeycode_ + 1;
  int perKeycode = 0;
  KeySym* syms = XGetKeyboardMapping(display_, KeyCode(minKeycode_), count, &perKeycode);
  keysymsPerKeycode_ = perKeycode;
  if (!syms) return;
  mapping_.reserve(count * perKeycode);
  for (int i = 0; i < count * perKeycode; ++i) mapping_.append(uint32_t(syms[i]));
  XFree(syms);
}

std::optional<XTestKeyboardSynth::KeyStroke> XTestKeyboardSynth::strokeForKeysym(uint32_t keysym) {
  // Only the first group's two levels: they need nothing but Shift.
  for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
    const int base = (keycode - minKeycode_) * keysymsPerKeycode_;
    for (int level = 0; level < std::min(2, keysymsPerKeycode_); ++level) {
      if (mapping_.value(base + level) == keysym) return KeyStroke{unsigned(keycode), level == 1};
    }
  }
  if (const auto found = borrowed_.constFind(keysym); found != borrowed_.constEnd()) {
    borrowOrder_.removeOne(*found);
    borrowOrder_.append(*found);
    return KeyStroke{*found, false};
  }
  if (spareKeycodes_.isEmpty()) return std::nullopt;
  unsigned keycode = 0;
  for (unsigned spare : spareKeycodes_) {
    if (!borrowOrder_.contains(spare)) {
      keycode = spare;
      break;
    }
  }
  if (keycode == 0) {
    // Every spare is in use: the least recently used one gets the new character once the target
    // has had time to read what it carried.
    XSync(display_, False);
    std::this_thread::sleep_for(kSpareKeycodeReuseSettle);
    keycode = borrowOrder_.takeFirst();
    borrowed_.remove(borrowed_.key(keycode));
  }
  KeySym syms[2] = {KeySym(keysym), KeySym(keysym)};
  XChangeKeyboardMapping(display_, int(keycode), 2, syms, 1);
  XSync(display_, False);
  borrowed_.insert(keysym, keycode);
  borrowOrder_.append(keycode);
  return KeyStroke{keycode, false};
}

void XTestKeyboardSynth::restoreSpareKeycodes() {
  if (!display_ || borrowOrder_.isEmpty()) return;
  for (unsigned keycode : borrowOrder_) {
    KeySym none[1] = {NoSymbol};
    XChangeKeyboardMapping(display_, int(keycode), 1, none, 1);
  }
  borrowed_.clear();
  borrowOrder_.clear();
  XFlush(display_);
}

unsigned XTestKeyboardSynth::keycodeForKeysym(uint32_t keysym) {
  return unsigned(XKeysymToKeycode(display_, KeySym(keysym)));
}

void XTestKeyboardSynth::fakeKey(unsigned keycode, bool down) {
  XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

QList<unsigned> XTestKeyboardSynth::releaseHeldModifiers() {
  QList<unsigned> released;
  char keys[kKeymapBytes] = {};
  XQueryKeymap(display_, keys);
  for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
    if (!(keys[keycode / 8] & (1 << (keycode % 8)))) continue;
    if (heldByUs_.contains(unsigned(keycode))) continue;
    if (!isModifierKeysym(mapping_.value((keycode - minKeycode_) * keysymsPerKeycode_))) continue;
    fakeKey(unsigned(keycode), false);
    released.append(unsigned(keycode));
  }
  return released;
}

void XTestKeyboardSynth::pressAgain(const QList<unsigned>& keycodes) {
  for (unsigned keycode : keycodes) fakeKey(keycode, true);
}

uint64_t XTestKeyboardSynth::heldModifiers() {
  if (!display_) return 0;
  char keys[kKeymapBytes] = {};
  XQueryKeymap(display_, keys);
  uint64_t flags = 0;
  for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
    if (keys[keycode / 8] & (1 << (keycode % 8)))
      flags |= flagForModifierKeysym(mapping_.value((keycode - minKeycode_) * keysymsPerKeycode_));
  }
  return flags;
}

KeyboardSynth::FrontChords XTestKeyboardSynth::frontChords() {
  if (options_.frontChords) return options_.frontChords();
  if (!display_) return FrontChords::editor;
  const Window root = DefaultRootWindow(display_);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  const Atom activeAtom = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  if (XGetWindowProperty(display_, root, activeAtom, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                         &data) != Success ||
      !data) {
    return FrontChords::editor;
  }
  const Window active = count == 1 ? *reinterpret_cast<Window*>(data) : 0;
  XFree(data);
  if (!active) return FrontChords::editor;
  XClassHint hint{};
  if (!XGetClassHint(display_, active, &hint)) return FrontChords::editor;
  // The class names the program; the instance may be renamed by the person (xterm -name).
  FrontChords chords = X11KeyTranslation::chordsForWindowClass(QString::fromLocal8Bit(hint.res_class));
  if (chords == FrontChords::editor)
    chords = X11KeyTranslation::chordsForWindowClass(QString::fromLocal8Bit(hint.res_name));
  XFree(hint.res_name);
  XFree(hint.res_class);
  return chords;
}

bool XTestKeyboardSynth::typeText(const QString& text) {
  bool all = true;
  const QList<unsigned> held = releaseHeldModifiers();
  const unsigned shiftKeycode = keycodeForKeysym(XK_Shift_L);
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t cp = text[i].unicode();
    if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    // CR LF is one line break.
    if (cp == '\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) continue;
    const auto keysym = X11KeyTranslation::keysymForCodePoint(cp);
    const auto stroke = keysym ? strokeForKeysym(*keysym) : std::nullopt;
    if (!stroke) {
      all = false;
      continue;
    }
    if (stroke->shift && shiftKeycode) fakeKey(shiftKeycode, true);
    fakeKey(stroke->keycode, true);
    fakeKey(stroke->keycode, false);
    if (stroke->shift && shiftKeycode) fakeKey(shiftKeycode, false);
  }
  pressAgain(held);
  XFlush(display_);
  if (!borrowOrder_.isEmpty()) restoreTimer_.start();
  return all;
}

bool XTestKeyboardSynth::post(const Event& event) {
  if (!display_) return false;
  loadKeyboardMapping();
  if (event.keyDown && !event.text.isEmpty()) return typeText(event.text);

  auto chord = X11KeyTranslation::translate(event.keyCode, event.flags, false);
  if (!chord) return false;
  if (chord->control && (chord->keysym == XK_c || chord->keysym == XK_v))
    chord = X11KeyTranslation::translate(event.keyCode, event.flags, frontChords());
  // No chord at all: a copy to a terminal that has none.
  if (!chord) return false;
  const auto stroke = strokeForKeysym(chord->keysym);
  if (!stroke) return false;

  if (!event.keyDown) {
    // Only a key this synthesizer left down is released; the bare key-up that follows typed
    // text has nothing to release.
    if (heldByUs_.remove(stroke->keycode)) {
      fakeKey(stroke->keycode, false);
      XFlush(display_);
    }
    return true;
  }

  QList<unsigned> modifiers;
  auto addModifier = [&](bool wanted, uint32_t keysym) {
    if (!wanted) return;
    if (const unsigned keycode = keycodeForKeysym(keysym)) modifiers.append(keycode);
  };
  addModifier(chord->shift || stroke->shift, XK_Shift_L);
  addModifier(chord->control, XK_Control_L);
  addModifier(chord->alt, XK_Alt_L);
  addModifier(chord->super, XK_Super_L);

  const QList<unsigned> held = releaseHeldModifiers();
  for (unsigned keycode : modifiers) fakeKey(keycode, true);
  fakeKey(stroke->keycode, true);
  heldByUs_.insert(stroke->keycode);
  for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it) fakeKey(*it, false);
  pressAgain(held);
  XFlush(display_);
  if (!borrowOrder_.isEmpty()) restoreTimer_.start();
  return true;
}

void XTestKeyboardSynth::pause(std::chrono::microseconds duration) {
  if (display_) XFlush(display_);
  std::this_thread::sleep_for(duration);
}

}  // namespace zq::platform
