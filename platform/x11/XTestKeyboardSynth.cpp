#include "platform/x11/XTestKeyboardSynth.h"

#include "platform/x11/VirtualKeyTable.h"

#include <thread>

#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11KeyTranslation.h"

#include <xkbcommon/xkbcommon.h>

// X11 headers last: they define None, Bool and KeyPress.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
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

// Layouts name many characters by legacy keysyms (Cyrillic_a, Greek_alpha, udiaeresis) where our
// text gives the Unicode keysym: both stand for the same character, so keys are found by it.
// Keysyms that type no character (Return, the keypad's keys, dead keys) stand for themselves.
uint32_t characterKeysym(uint32_t keysym) {
  constexpr uint32_t kUnicodeKeysyms = 0x01000000;
  constexpr uint32_t kFunctionKeysyms = 0xff00;  // keypad, cursor and function keys from here
  const bool characterRange = keysym < kFunctionKeysyms || (keysym & 0xff000000) == kUnicodeKeysyms;
  if (!characterRange) return keysym;
  const uint32_t codePoint = xkb_keysym_to_utf32(keysym);
  if (codePoint < 0x20 || codePoint == 0x7f) return keysym;
  return codePoint < 0x100 ? codePoint : kUnicodeKeysyms | codePoint;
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
  scheduler_ = options_.scheduler;
  if (!scheduler_) {
    ownScheduler_ = std::make_unique<QtScheduler>();
    scheduler_ = ownScheduler_.get();
  }
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  int xiEvent = 0, xiError = 0, xiMajor = 2, xiMinor = 0;
  if (XQueryExtension(display_, "XInputExtension", &xiOpcode_, &xiEvent, &xiError) == False ||
      XIQueryVersion(display_, &xiMajor, &xiMinor) != Success)
    xiOpcode_ = -1;
  XDisplayKeycodes(display_, &minKeycode_, &maxKeycode_);
  int xkbOpcode = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
  if (XkbQueryExtension(display_, &xkbOpcode, &xkbEventBase_, &xkbError, &xkbMajor, &xkbMinor)) {
    // The person's group, followed from the server's notices from here on.
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
    XkbStateRec state{};
    if (XkbGetState(display_, XkbUseCoreKbd, &state) == Success) group_ = state.group;
  } else {
    xkbEventBase_ = -1;
  }
  loadKeyboardMapping();
  restoreTimer_.setSingleShot(true);
  restoreTimer_.setInterval(int(kSpareKeycodeRestoreDelay.count()));
  QObject::connect(&restoreTimer_, &QTimer::timeout, [this] { restoreSpareKeycodes(); });
}

XTestKeyboardSynth::~XTestKeyboardSynth() {
  if (!display_) return;
  for (unsigned keycode : heldByUs_) fakeKey(keycode, false);
  restoreSpareKeycodes();
  freeKeyboardMapping();
  XCloseDisplay(display_);
}

void XTestKeyboardSynth::freeKeyboardMapping() {
  if (keymap_) XkbFreeClientMap(keymap_, XkbAllClientInfoMask, True);
  keymap_ = nullptr;
}

void XTestKeyboardSynth::loadKeyboardMapping() {
  freeKeyboardMapping();
  keysByGroup_.clear();
  keymap_ = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
  // Notices that came before the keymap's answer: the group now in force.
  drainEvents({});
  // A spare keycode carries none of the person's symbols: empty ones, and the ones we borrowed
  // that still carry what we put there (a new keymap from the person takes them all back). The
  // highest are the least likely to exist on a physical keyboard.
  for (auto it = borrowed_.begin(); it != borrowed_.end();) {
    if (baseKeysym(*it) == it.key()) {
      ++it;
      continue;
    }
    borrowOrder_.removeOne(*it);
    it = borrowed_.erase(it);
  }
  spareKeycodes_.clear();
  for (int keycode = maxKeycode_; keycode >= minKeycode_; --keycode) {
    const bool empty = !keymap_ || XkbKeyNumSyms(keymap_, keycode) == 0 || [&] {
      const KeySym* syms = XkbKeySymsPtr(keymap_, keycode);
      for (int i = 0; i < XkbKeyNumSyms(keymap_, keycode); ++i)
        if (syms[i] != NoSymbol) return false;
      return true;
    }();
    if (empty || borrowOrder_.contains(unsigned(keycode))) spareKeycodes_.append(unsigned(keycode));
  }
}

uint32_t XTestKeyboardSynth::baseKeysym(unsigned keycode) const {
  if (!keymap_ || int(keycode) < minKeycode_ || int(keycode) > maxKeycode_) return NoSymbol;
  if (XkbKeyNumGroups(keymap_, keycode) == 0 || XkbKeyGroupsWidth(keymap_, keycode) == 0) return NoSymbol;
  return uint32_t(XkbKeySymEntry(keymap_, keycode, 0, 0));
}

const QHash<uint32_t, XTestKeyboardSynth::KeyStroke>& XTestKeyboardSynth::keysOfGroup(int group) {
  if (const auto found = keysByGroup_.constFind(group); found != keysByGroup_.cend()) return *found;
  QHash<uint32_t, KeyStroke>& keys = keysByGroup_[group];
  if (!keymap_) return keys;
  // Unshifted levels first: a character on two keys goes out on the one that needs no Shift.
  for (int level = 0; level < 2; ++level) {
    for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
      // Spare keycodes change under us while typing; borrowed_ knows what they carry.
      if (spareKeycodes_.contains(unsigned(keycode))) continue;
      const int groups = XkbKeyNumGroups(keymap_, keycode);
      if (groups == 0) continue;
      // A key with fewer groups brings the group into its range the way the server does.
      int keyGroup = group;
      if (keyGroup >= groups) {
        const unsigned char info = XkbKeyGroupInfo(keymap_, keycode);
        switch (XkbOutOfRangeGroupAction(info)) {
          case XkbClampIntoRange:
            keyGroup = groups - 1;
            break;
          case XkbRedirectIntoRange:
            keyGroup = XkbOutOfRangeGroupNumber(info) < groups ? XkbOutOfRangeGroupNumber(info) : 0;
            break;
          default:
            keyGroup = group % groups;
            break;
        }
      }
      const XkbKeyTypePtr type = XkbKeyKeyType(keymap_, keycode, keyGroup);
      if (level >= std::min(int(type->num_levels), int(XkbKeyGroupWidth(keymap_, keycode, keyGroup)))) continue;
      const auto keysym = uint32_t(XkbKeySymEntry(keymap_, keycode, level, keyGroup));
      if (keysym == NoSymbol) continue;
      bool shiftOnly = level == 0;
      // The second level only where Shift alone reaches it.
      for (int i = 0; i < type->map_count && !shiftOnly; ++i) {
        const XkbKTMapEntryRec& entry = type->map[i];
        shiftOnly = entry.active && entry.level == level && entry.mods.mask == ShiftMask;
      }
      if (shiftOnly) keys.insert(characterKeysym(keysym), KeyStroke{unsigned(keycode), level == 1});
    }
  }
  return keys;
}

std::optional<XTestKeyboardSynth::KeyStroke> XTestKeyboardSynth::keyInGroup(uint32_t keysym, int group) {
  const QHash<uint32_t, KeyStroke>& keys = keysOfGroup(group);
  if (const auto found = keys.constFind(characterKeysym(keysym)); found != keys.cend()) return *found;
  return std::nullopt;
}

std::optional<XTestKeyboardSynth::KeyStroke> XTestKeyboardSynth::strokeForKeysym(uint32_t keysym) {
  // Only the group in force: the target reads every key in it, whichever group we found it in.
  if (const auto stroke = keyInGroup(keysym, group_)) return stroke;
  return borrowSpareKeycode(keysym);
}

std::optional<XTestKeyboardSynth::KeyStroke> XTestKeyboardSynth::strokeForChord(uint32_t keysym) {
  // The key a person presses for the chord: the one giving its letter now, else the one that
  // carries it in another of their layouts (Ctrl+C on the C key with a Cyrillic group in force).
  // Programs that take shortcuts by physical key ignore a chord on a borrowed keycode.
  if (const auto stroke = keyInGroup(keysym, group_)) return stroke;
  for (int group = 0; group < XkbNumKbdGroups; ++group) {
    if (group == group_) continue;
    if (const auto stroke = keyInGroup(keysym, group)) return stroke;
  }
  return borrowSpareKeycode(keysym);
}

std::optional<XTestKeyboardSynth::KeyStroke> XTestKeyboardSynth::borrowSpareKeycode(uint32_t keysym) {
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
    // has read the key events that used its old one (it translates them with the keymap it
    // holds when it reads them). The loop keeps serving meanwhile.
    keycode = borrowOrder_.takeFirst();
    borrowed_.remove(borrowed_.key(keycode));
    const auto lastUse = spareLastUse_.constFind(keycode);
    if (lastUse != spareLastUse_.cend() && *lastUse > hostReadUpTo_) {
      const Millis asked = scheduler_->now();
      if (!hostIgnoresPings_ && pingHost(kHostReadTimeout)) {
        hostReadUpTo_ = asked;
      } else {
        // A host that does not answer pings gets a fixed while instead.
        hostIgnoresPings_ = true;
        const Millis since = scheduler_->now() - *lastUse;
        if (since < kSpareKeycodeReuseSettle) waitOnLoop(kSpareKeycodeReuseSettle - since);
      }
    }
  }
  // Both levels of one group only: a key with a single group gives it in every group the person
  // may have in force. No round trip: the server applies the change before the key events that
  // follow it.
  KeySym syms[2] = {KeySym(keysym), KeySym(keysym)};
  XChangeKeyboardMapping(display_, int(keycode), 2, syms, 1);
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

unsigned long XTestKeyboardSynth::activeWindow() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "_NET_ACTIVE_WINDOW", False), 0,
                         1, False, XA_WINDOW, &type, &format, &count, &remaining, &data) != Success ||
      !data)
    return 0;
  const Window active = count == 1 && format == 32 ? *reinterpret_cast<Window*>(data) : 0;
  XFree(data);
  return active;
}

bool XTestKeyboardSynth::pingHost(Millis timeout) {
  // The window manager's ping: a toolkit answers it from the same queue as its key events, so
  // the answer means every key event sent before the ping has been read.
  const Window target = activeWindow();
  if (!target) return false;
  const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
  Atom* supported = nullptr;
  int count = 0;
  bool pingable = false;
  if (XGetWMProtocols(display_, target, &supported, &count)) {
    for (int i = 0; i < count; ++i) pingable = pingable || supported[i] == ping;
    XFree(supported);
  }
  if (!pingable) return false;
  const Window root = DefaultRootWindow(display_);
  XSelectInput(display_, root, SubstructureNotifyMask);
  const long serial = ++pingSerial_;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(ping);
  event.xclient.data.l[1] = serial;
  event.xclient.data.l[2] = long(target);
  XSendEvent(display_, target, False, NoEventMask, &event);
  XFlush(display_);
  bool answered = false;
  const Millis until = scheduler_->now() + timeout;
  while (true) {
    drainEvents([&](const XEvent& e) {
      answered =
          answered || (e.type == ClientMessage && e.xclient.window == root && e.xclient.message_type == protocols &&
                       e.xclient.data.l[0] == long(ping) && e.xclient.data.l[1] == serial);
    });
    if (answered || scheduler_->now() >= until) break;
    scheduler_->spinFor(kPingPollStep);
  }
  XSelectInput(display_, root, NoEventMask);
  XFlush(display_);
  return answered;
}

void XTestKeyboardSynth::drainEvents(const std::function<void(const XEvent&)>& each) {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (xkbEventBase_ >= 0 && event.type == xkbEventBase_) {
      const auto* xkb = reinterpret_cast<const XkbEvent*>(&event);
      if (xkb->any.xkb_type == XkbStateNotify) group_ = xkb->state.group;
      continue;
    }
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type == GenericEvent && cookie->extension == xiOpcode_ && XGetEventData(display_, cookie)) {
      const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
      if (watching_ && raw->evtype == XI_RawKeyPress) ++seenPresses_[unsigned(raw->detail)];
      if (watching_ && raw->evtype == XI_RawKeyRelease) ++seenReleases_[unsigned(raw->detail)];
      XFreeEventData(display_, cookie);
      continue;
    }
    if (each) each(event);
  }
}

void XTestKeyboardSynth::stopRestoreTimer() { restoreTimer_.stop(); }

void XTestKeyboardSynth::startRestoreTimer() {
  if (!borrowOrder_.isEmpty()) restoreTimer_.start();
}

void XTestKeyboardSynth::waitOnLoop(Millis duration) {
  XFlush(display_);
  const Millis until = scheduler_->now() + duration;
  for (Millis left = duration; left > Millis(0); left = until - scheduler_->now())
    scheduler_->spinFor(std::min(left, kWaitStep));
}

unsigned XTestKeyboardSynth::modifierKeycode(uint32_t keysym) {
  // A modifier key has the same symbol in every group; the first one that names it by its base.
  for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode)
    if (baseKeysym(unsigned(keycode)) == keysym) return unsigned(keycode);
  if (const auto stroke = keyInGroup(keysym, group_)) return stroke->keycode;
  return 0;
}

void XTestKeyboardSynth::fakeKey(unsigned keycode, bool down) {
  if (down) {
    if (const auto released = lastRelease_.constFind(keycode); released != lastRelease_.cend()) {
      const Millis since = scheduler_->now() - *released;
      // The clock counts whole milliseconds: a reading of the gap itself may be less than it.
      if (options_.repeatedKeyGap > Millis(0) && since <= options_.repeatedKeyGap)
        waitOnLoop(std::max(options_.repeatedKeyGap - since, Millis(1)));
    }
    if (spareKeycodes_.contains(keycode)) spareLastUse_.insert(keycode, scheduler_->now());
  }
  XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
  if (!down) lastRelease_.insert(keycode, scheduler_->now());
  if (watching_) ++(down ? sentPresses_ : sentReleases_)[keycode];
}

void XTestKeyboardSynth::watchKeys(bool on) {
  if (xiOpcode_ < 0 || watching_ == on) return;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (on) {
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
  }
  XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  XSync(display_, False);
  // Nothing else reads this connection: drop what waited on it (keymap notices, raw events).
  watching_ = false;
  drainEvents({});
  sentPresses_.clear();
  sentReleases_.clear();
  seenPresses_.clear();
  seenReleases_.clear();
  watching_ = on;
}

QList<unsigned> XTestKeyboardSynth::stillHeldByPerson(const QList<unsigned>& released) {
  if (released.isEmpty()) return {};
  if (!watching_) return {};  // cannot tell: leaving a key up is the harmless mistake
  // Every raw key event up to here, ours and the person's, is on this connection after a sync.
  XSync(display_, False);
  drainEvents({});
  char keys[kKeymapBytes] = {};
  XQueryKeymap(display_, keys);
  QList<unsigned> held;
  for (unsigned keycode : released) {
    // Beyond our own events: the person's. They held the key when typing began, so it is still
    // held unless they let go more often than they pressed again.
    const int personPresses = seenPresses_.value(keycode) - sentPresses_.value(keycode);
    const int personReleases = seenReleases_.value(keycode) - sentReleases_.value(keycode);
    if (personReleases > 0 && personPresses < personReleases) continue;
    // Still down (our release did not take, or they pressed it anew): nothing to press.
    if (keys[keycode / 8] & (1 << (keycode % 8))) continue;
    held.append(keycode);
  }
  return held;
}

QList<unsigned> XTestKeyboardSynth::releaseHeldModifiers() {
  QList<unsigned> released;
  char keys[kKeymapBytes] = {};
  XQueryKeymap(display_, keys);
  for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
    if (!(keys[keycode / 8] & (1 << (keycode % 8)))) continue;
    if (heldByUs_.contains(unsigned(keycode))) continue;
    if (!isModifierKeysym(baseKeysym(unsigned(keycode)))) continue;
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
    if (keys[keycode / 8] & (1 << (keycode % 8))) flags |= flagForModifierKeysym(baseKeysym(unsigned(keycode)));
  }
  return flags;
}

bool XTestKeyboardSynth::isKeyDown(uint16_t keyCode) {
  if (!display_) return false;
  const std::optional<uint32_t> keysym = VirtualKeyTable::keysym(keyCode);
  if (!keysym) return false;
  char keys[kKeymapBytes] = {};
  XQueryKeymap(display_, keys);
  // Every key that carries the symbol unshifted counts (a layout may have it twice).
  for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
    if (!(keys[keycode / 8] & (1 << (keycode % 8)))) continue;
    if (baseKeysym(unsigned(keycode)) == *keysym) return true;
  }
  return false;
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
  hostIgnoresPings_ = false;
  watchKeys(true);
  const QList<unsigned> held = releaseHeldModifiers();
  const unsigned shiftKeycode = modifierKeycode(XK_Shift_L);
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
  pressAgain(stillHeldByPerson(held));
  watchKeys(false);
  XFlush(display_);
  return all;
}

bool XTestKeyboardSynth::post(const Event& event) {
  if (!display_) return false;
  // A borrowed keycode must not lose its character while the target may still read it.
  stopRestoreTimer();
  const bool posted = postEvent(event);
  startRestoreTimer();
  return posted;
}

bool XTestKeyboardSynth::postEvent(const Event& event) {
  loadKeyboardMapping();
  if (event.keyDown && !event.text.isEmpty()) return typeText(event.text);

  auto chord = X11KeyTranslation::translate(event.keyCode, event.flags, false);
  if (!chord) return false;
  if (chord->control && (chord->keysym == XK_c || chord->keysym == XK_v))
    chord = X11KeyTranslation::translate(event.keyCode, event.flags, frontChords());
  // No chord at all: a copy to a terminal that has none.
  if (!chord) return false;
  const auto stroke = strokeForChord(chord->keysym);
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
    if (const unsigned keycode = modifierKeycode(keysym)) modifiers.append(keycode);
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
  return true;
}

void XTestKeyboardSynth::pause(std::chrono::microseconds duration) {
  if (display_) XFlush(display_);
  std::this_thread::sleep_for(duration);
}

}  // namespace zq::platform
