/*
 * Keeps two sets, the modifier labels and the shortcut key's label, and publishes their union as
 * pressedKeys_. Key events rebuild the modifiers from each event's flags and add or drop the key
 * on its own down and up. The sync and hot-key handlers instead read the keyboard's state through
 * KeyboardSynth. Each path ends in updatePressedKeys, which posts only when the union changes.
 */
#include "app/onboarding/HeldKeyTracker.h"

#include "app/actionmenu/KeyboardShortcut.h"
#include "app/onboarding/OnboardingNotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/x11/KeyboardSynth.h"

namespace zq {

const QString HeldKeyTracker::kSuper = QStringLiteral("Super");
const QString HeldKeyTracker::kAlt = QStringLiteral("Alt");
const QString HeldKeyTracker::kShift = QStringLiteral("Shift");

HeldKeyTracker::HeldKeyTracker(platform::NotificationCenter& notifications, platform::KeyboardSynth* keyboard,
                               uint16_t keyCode, QString keyLabel)
    : notifications_(notifications), keyboard_(keyboard), keyCode_(keyCode), keyLabel_(std::move(keyLabel)) {}

void HeldKeyTracker::setKey(uint16_t keyCode, QString keyLabel) {
  keyCode_ = keyCode;
  keyLabel_ = std::move(keyLabel);
}

QSet<QString> HeldKeyTracker::modifierLabels(uint64_t flags) {
  QSet<QString> labels;
  if (flags & KeyboardShortcut::kCommand) labels.insert(kSuper);
  if (flags & KeyboardShortcut::kOption) labels.insert(kAlt);
  if (flags & KeyboardShortcut::kShift) labels.insert(kShift);
  return labels;
}

QSet<QString> HeldKeyTracker::currentlyHeldKeys() const {
  // Without a keyboard, the sync and hot-key handlers see nothing held.
  if (!keyboard_) return {};
  QSet<QString> held = modifierLabels(keyboard_->heldModifiers());
  if (keyboard_->isKeyDown(keyCode_)) held.insert(keyLabel_);
  return held;
}

void HeldKeyTracker::handleKeyEvent(const platform::KeyEvent& event) {
  // Each event carries the full modifier state, so the set is replaced rather than patched; events
  // for other keys only refresh the modifiers.
  heldModifierKeys_ = modifierLabels(event.modifierFlags);
  if (event.keyCode == keyCode_ && event.kind == platform::KeyEvent::Kind::down) heldCharacterKeys_.insert(keyLabel_);
  if (event.keyCode == keyCode_ && event.kind == platform::KeyEvent::Kind::up) heldCharacterKeys_.remove(keyLabel_);
  updatePressedKeys(heldModifierKeys_ | heldCharacterKeys_);
}

void HeldKeyTracker::syncHeldKeys() {
  const QSet<QString> snapshot = currentlyHeldKeys();
  // The snapshot is split back into the two sets; only the shortcut's own label counts as a
  // character key.
  heldModifierKeys_ = snapshot & QSet<QString>{kSuper, kAlt, kShift};
  heldCharacterKeys_ = snapshot.contains(keyLabel_) ? QSet<QString>{keyLabel_} : QSet<QString>{};
  updatePressedKeys(snapshot);
}

void HeldKeyTracker::handleHotkeyCaptured(const QSet<QString>& shortcutModifiers) {
  // Adds only modifiers both held now and part of the shortcut: Super and Shift held for a Super
  // shortcut adds Super alone. Modifiers already in the set stay.
  heldModifierKeys_ |= currentlyHeldKeys() & shortcutModifiers;
  // The key counts as held because the hot key fired, whatever the keyboard reports.
  heldCharacterKeys_.insert(keyLabel_);
  updatePressedKeys(heldModifierKeys_ | heldCharacterKeys_);
}

void HeldKeyTracker::handleHotkeyReleased() {
  heldModifierKeys_ = currentlyHeldKeys() & QSet<QString>{kSuper, kAlt, kShift};
  heldCharacterKeys_.remove(keyLabel_);
  // Only the modifiers are posted, so a key-up that no monitor reported still unlights the key's
  // cap.
  updatePressedKeys(heldModifierKeys_);
}

void HeldKeyTracker::clear() {
  // Posts nothing, so listeners keep the last set they saw. After this, an empty update equals the
  // stored set and is not posted either.
  for (QSet<QString>* set : {&pressedKeys_, &heldModifierKeys_, &heldCharacterKeys_}) {
    if (!set->isEmpty()) set->clear();
  }
}

void HeldKeyTracker::postPressedKeys() {
  QStringList keys(pressedKeys_.begin(), pressedKeys_.end());
  // QSet order is unspecified, and sorting gives listeners a stable list: {"Super", "K"} posts
  // ["K", "Super"].
  keys.sort();
  notifications_.post(OnboardingNotificationNames::kPressedKeysDidChange, {},
                      QVariantMap{{QStringLiteral("keys"), keys}});
}

void HeldKeyTracker::updatePressedKeys(const QSet<QString>& keys) {
  if (keys == pressedKeys_) return;
  pressedKeys_ = keys;
  postPressedKeys();
}

}  // namespace zq
