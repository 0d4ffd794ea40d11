#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <map>
#include <memory>
#include <vector>

#include "platform/x11/HotKeyBackend.h"

typedef struct _XDisplay Display;

namespace zq::platform {

// Global hot keys on X11, on a connection of its own read on the main thread.
// - A hot key is a passive grab of its key on the root window, once for every mix of the lock
//   modifiers (Caps Lock, Num Lock, Scroll Lock; the last two found in the modifier map), so it
//   works whatever locks are on. Command is Super, option Alt, control Ctrl, shift Shift.
// - A grab another client holds makes the registration fail with kHotKeyExistsErr, found
//   synchronously under an error handler that takes errors of this connection only; the
//   variants already grabbed are released. A combination registered here already fails the
//   same way (X would let us grab it twice).
// - Auto-repeat is detectable: a press of a key still down fires nothing, and a release goes to
//   the hot key its key's press went to, whatever modifiers are left by then.
// - After a keymap change every hot key is grabbed again on its key's new keycode.
// - Keys stay consumed whatever the handlers answer: passing a press on would need a
//   synchronous grab, which freezes the keyboard whenever the main thread is busy.
class X11HotKeyBackend final : public QObject, public HotKeyBackend {
  Q_OBJECT

 public:
  explicit X11HotKeyBackend(QObject* parent = nullptr);
  ~X11HotKeyBackend() override;

  // False without an X display; every registration then fails with kHotKeyInvalidErr.
  bool isConnected() const { return display_ != nullptr; }

  int32_t registerHotKey(uint32_t keyCode, uint32_t modifiers, HotKeyID id, HotKeyRef& ref) override;
  int32_t unregisterHotKey(HotKeyRef ref) override;
  bool isHotKeyHeld() const override { return !down_.empty(); }

  // Handles everything the server has sent; the socket notifier calls it.
  void processPendingEvents();

 private:
  struct Grab {
    HotKeyRef ref = 0;
    uint32_t keyCode = 0;    // virtual key code
    uint32_t modifiers = 0;  // hot-key modifier mask
    HotKeyID id;
    unsigned keycode = 0;  // X keycode; 0 while its key is missing from the keymap
    unsigned state = 0;    // X modifier state without locks
  };

  void loadModifierMasks();
  std::vector<unsigned> lockVariants() const;
  unsigned stateFor(uint32_t modifiers) const;
  // Grabs every lock variant; answers kNoErr, kHotKeyExistsErr or kHotKeyInvalidErr.
  int32_t grab(Grab& grab);
  void ungrab(const Grab& grab);
  void regrabAfterKeymapChange();
  void handleKey(bool press, unsigned keycode, unsigned state);
  void scheduleQueuedEvents();

  Display* display_ = nullptr;
  unsigned long root_ = 0;
  int xkbEventBase_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  unsigned numLockMask_ = 0;
  unsigned scrollLockMask_ = 0;
  unsigned superMask_ = 0;
  unsigned altMask_ = 0;
  std::vector<Grab> grabs_;
  HotKeyRef nextRef_ = 1;
  // Keys whose press went to a hot key, by X keycode, until their release.
  std::map<unsigned, HotKeyID> down_;
  bool readScheduled_ = false;
};

}  // namespace zq::platform
