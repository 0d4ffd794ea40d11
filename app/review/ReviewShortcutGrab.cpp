/*
 * Registers the review chords with the hot-key backend, remembers which succeeded, and routes
 * their presses to the callback. The constructor tries each chord and installs a single event
 * handler only if at least one was taken. The destructor drops the handler before unregistering
 * the references. takes lets the key monitor skip presses the grab already delivers.
 */
#include "app/review/ReviewShortcutGrab.h"

#include <QString>

#include "app/review/DiffOverlayActions.h"
#include "platform/foundation/LogLine.h"

namespace zq {

namespace {

using Backend = platform::HotKeyBackend;

constexpr uint32_t kChordModifiers = Backend::kCmdKey | Backend::kOptionKey;
constexpr uint64_t kChordFlags = DiffOverlayActions::kCommandFlag | DiffOverlayActions::kOptionFlag;
// The flags that make a different chord of the same key.
constexpr uint64_t kChordRelevantFlags = kChordFlags | 0x20000 /* shift */ | 0x40000 /* control */;

struct Chord {
  uint16_t keyCode;
  uint32_t id;
  const char* name;
};
constexpr Chord kChords[] = {
    {DiffOverlayActions::kReturnKeyCode, 1, "Return"},
    {DiffOverlayActions::kDeleteKeyCode, 2, "BackSpace"},
};

// One line per chord for the life of the process, not one per review window.
bool failureLogged[std::size(kChords)] = {};

}  // namespace

ReviewShortcutGrab::ReviewShortcutGrab(platform::HotKeyBackend& backend, OnPress onPress)
    : backend_(backend), onPress_(std::move(onPress)) {
  for (size_t k = 0; k < std::size(kChords); ++k) {
    const Chord& chord = kChords[k];
    Backend::HotKeyRef ref = 0;
    const int32_t status = backend_.registerHotKey(chord.keyCode, kChordModifiers, {kSignature, chord.id}, ref);
    if (status == Backend::kNoErr) {
      grabs_.push_back({chord.keyCode, chord.id, ref});
    } else if (!failureLogged[k]) {
      failureLogged[k] = true;
      logLine(QStringLiteral("[ZQ-Mac][DiffOverlay] shortcut=grab-failed key=Super+Alt+%1 status=%2 fallback=monitor")
                  .arg(QString::fromLatin1(chord.name))
                  .arg(status));
    }
  }
  if (grabs_.empty()) return;
  // The handler captures this, so it must be gone before the object is; the destructor resets it
  // first.
  handler_ = backend_.installEventHandler([this](const Backend::Event& event) -> int32_t {
    // Events with no hot-key ID or with another signature are returned as not handled, which
    // leaves them to other handlers.
    if (!event.hotKeyID || event.hotKeyID->signature != kSignature) return Backend::kEventNotHandledErr;
    if (event.kind == Backend::EventKind::pressed) {
      for (const Grab& grab : grabs_) {
        // Both chords are reported with the same fixed kChordFlags, whatever the event carried.
        if (grab.id == event.hotKeyID->id && onPress_) onPress_(grab.keyCode, kChordFlags);
      }
    }
    return Backend::kNoErr;
  });
}

ReviewShortcutGrab::~ReviewShortcutGrab() {
  handler_.reset();
  for (const Grab& grab : grabs_) backend_.unregisterHotKey(grab.ref);
}

bool ReviewShortcutGrab::takes(uint16_t keyCode, uint64_t modifierFlags) const {
  // Shift and control count and other flags are ignored. For example, Command+Option+Return passes
  // the mask test, while Command+Option+Shift+Return fails it.
  if ((modifierFlags & kChordRelevantFlags) != kChordFlags) return false;
  for (const Grab& grab : grabs_) {
    if (grab.keyCode == keyCode) return true;
  }
  return false;
}

}  // namespace zq
