#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/desktop/InputMonitor.h"

namespace zq::platform {
class KeyboardSynth;
class NotificationCenter;
}  // namespace zq::platform

namespace zq {

// Which keys of the polish shortcut the person holds, for the key caps of steps three and four:
// followed from key events (ours and other applications'), repaired from the keyboard's own
// state when the review window or a tooltip comes or goes and when the hot key is pressed or
// released (a release no monitor saw would otherwise leave a cap lit). Every change of the set is
// published once as "PressedKeysDidChange" {"keys": the labels, sorted}. Super, Alt and Shift are
// followed; Ctrl is not. Main thread only.
class HeldKeyTracker {
 public:
  static const QString kSuper;  // "Super"
  static const QString kAlt;    // "Alt"
  static const QString kShift;  // "Shift"

  // `keyCode` and `keyLabel`: the shortcut's key. `keyboard` null: the snapshot holds nothing.
  HeldKeyTracker(platform::NotificationCenter& notifications, platform::KeyboardSynth* keyboard, uint16_t keyCode,
                 QString keyLabel);

  const QSet<QString>& pressedKeys() const { return pressedKeys_; }
  const QSet<QString>& heldModifierKeys() const { return heldModifierKeys_; }
  const QSet<QString>& heldCharacterKeys() const { return heldCharacterKeys_; }
  void setKey(uint16_t keyCode, QString keyLabel);

  // The labels of the modifier flags that are followed.
  static QSet<QString> modifierLabels(uint64_t flags);
  // The keyboard now: the modifiers held and the shortcut's key.
  QSet<QString> currentlyHeldKeys() const;

  void handleKeyEvent(const platform::KeyEvent& event);
  // The review window or a tooltip came or went: the sets follow the keyboard.
  void syncHeldKeys();
  // The hot key: pressed adds its key and the modifiers held; released keeps only those held.
  void handleHotkeyCaptured(const QSet<QString>& shortcutModifiers);
  void handleHotkeyReleased();
  // Empties the three sets (only those that are not empty already).
  void clear();
  // Posts the set as it is, changed or not.
  void postPressedKeys();
  // Stores and posts `keys` when they differ from the set shown.
  void updatePressedKeys(const QSet<QString>& keys);

 private:
  platform::NotificationCenter& notifications_;
  platform::KeyboardSynth* keyboard_;
  uint16_t keyCode_;
  QString keyLabel_;
  QSet<QString> pressedKeys_;
  QSet<QString> heldModifierKeys_;
  QSet<QString> heldCharacterKeys_;
};

}  // namespace zq
