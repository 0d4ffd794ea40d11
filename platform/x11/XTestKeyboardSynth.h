#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/foundation/Scheduler.h"
#include "platform/x11/KeyboardSynth.h"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
struct _XkbDesc;

namespace zq::platform {

// Synthetic keyboard through the XTest extension, on a connection of its own.
// - The person's keyboard layouts are honoured and their group is never changed: text is typed on
//   the keys that give each character in the group in force (followed through the server's state
//   notices), and the editing chords go out on the key that carries their letter in any group,
//   as the person's own key press would, since many programs take shortcuts by physical key.
// - Keys are translated by X11KeyTranslation; terminals (by the active window's WM_CLASS unless
//   the owner supplies its own test) get Ctrl+Shift+C/V, the xterm family no copy keystroke and
//   Shift+Insert to paste.
// - Modifiers the person still holds are released around each synthetic key press, so a hot
//   key's Shift does not turn Ctrl+V into Ctrl+Shift+V. Afterwards only what the person still
//   holds is pressed again: a modifier they let go of meanwhile stays up.
// - Text is typed code point by code point; a character the group in force lacks is typed by
//   mapping it onto one of the spare keycodes in turn (with one group only, so it gives that
//   character whatever group is in force). A chord borrows a spare only when no key carries it. A spare gets a new
//   character only once the target had time to read its last one; that wait, like every wait here, serves the event
//   loop. The spare keycodes go back to empty a while after the last use.
// - A key is never pressed again within kRepeatedKeyGap of its release: applications that read
//   raw key events take such a press for the same one and drop a doubled letter.
class XTestKeyboardSynth final : public KeyboardSynth {
 public:
  // How long a borrowed spare keycode keeps its character after the last use.
  static constexpr std::chrono::milliseconds kSpareKeycodeRestoreDelay{500};
  // Before a spare keycode is given another character, the target must have read the key events
  // that used the first one: we ping it and wait at most this long for the answer...
  static constexpr std::chrono::milliseconds kHostReadTimeout{1000};
  // ...or, from a target that does not answer pings, wait this long after the last use.
  static constexpr std::chrono::milliseconds kSpareKeycodeReuseSettle{100};
  // Steps of the event loop while the ping's answer is awaited.
  static constexpr std::chrono::milliseconds kPingPollStep{1};
  // Between the release of a key and the next press of the same key (the default of the option).
  static constexpr std::chrono::milliseconds kRepeatedKeyGap{1};
  // Steps of the event loop while a wait lasts.
  static constexpr std::chrono::milliseconds kWaitStep{5};

  struct Options {
    // How the application in front copies and pastes; empty: judge by the active window.
    std::function<FrontChords()> frontChords;
    // Waits serve this loop; empty: a Qt event loop of our own.
    Scheduler* scheduler = nullptr;
    // Between the release of a key and the next press of the same key.
    Millis repeatedKeyGap = kRepeatedKeyGap;
  };
  XTestKeyboardSynth();
  explicit XTestKeyboardSynth(Options options);
  ~XTestKeyboardSynth() override;
  XTestKeyboardSynth(const XTestKeyboardSynth&) = delete;
  XTestKeyboardSynth& operator=(const XTestKeyboardSynth&) = delete;

  // False without an X display or without the XTest extension; every post then fails.
  bool isConnected() const { return display_ != nullptr; }

  bool post(const Event& event) override;
  bool isKeyDown(uint16_t keyCode) override;
  uint64_t heldModifiers() override;
  FrontChords frontChords() override;
  void pause(std::chrono::microseconds duration) override;

  // Gives every borrowed spare keycode back at once.
  void restoreSpareKeycodes();
  // How many keycodes can carry characters the keymap lacks.
  qsizetype spareKeycodeCount() const { return spareKeycodes_.size(); }

 private:
  struct KeyStroke {
    unsigned keycode = 0;
    bool shift = false;
  };
  void loadKeyboardMapping();
  void freeKeyboardMapping();
  // The keysym of a key's first level in its first group (what names a modifier key).
  uint32_t baseKeysym(unsigned keycode) const;
  // The keys that give a character (or other keysym) in `group`, without a modifier or with
  // Shift, built once per keymap; spare keycodes are left out.
  const QHash<uint32_t, KeyStroke>& keysOfGroup(int group);
  // A key of the keymap that gives the keysym in `group`, without a modifier or with Shift.
  std::optional<KeyStroke> keyInGroup(uint32_t keysym, int group);
  // The key that types the keysym in the group in force, else a borrowed spare keycode.
  std::optional<KeyStroke> strokeForKeysym(uint32_t keysym);
  // The key that carries the keysym in the group in force, else in any other group, else a
  // borrowed spare keycode.
  std::optional<KeyStroke> strokeForChord(uint32_t keysym);
  std::optional<KeyStroke> borrowSpareKeycode(uint32_t keysym);
  unsigned modifierKeycode(uint32_t keysym);
  QList<unsigned> releaseHeldModifiers();
  void pressAgain(const QList<unsigned>& keycodes);
  void fakeKey(unsigned keycode, bool down);
  bool postEvent(const Event& event);
  bool typeText(const QString& text);
  void waitOnLoop(Millis duration);
  unsigned long activeWindow();
  // Whether the application in front answered a ping within the time-out.
  bool pingHost(Millis timeout);
  // Reads every event waiting on this connection: raw key events are counted while watching,
  // the others handed to `each`.
  void drainEvents(const std::function<void(const XEvent&)>& each);
  // Raw key events of this connection, to tell the person's releases from ours while typing.
  void watchKeys(bool on);
  QList<unsigned> stillHeldByPerson(const QList<unsigned>& released);
  void stopRestoreTimer();
  void startRestoreTimer();

  Options options_;
  Display* display_ = nullptr;
  int minKeycode_ = 0;
  int maxKeycode_ = 0;
  _XkbDesc* keymap_ = nullptr;                          // the server's keymap: key types and symbols of every group
  int xkbEventBase_ = -1;                               // first event number of the keyboard extension; -1 without it
  int group_ = 0;                                       // the person's group in force, from 0
  QHash<int, QHash<uint32_t, KeyStroke>> keysByGroup_;  // keysOfGroup's tables, by group
  QList<unsigned> spareKeycodes_;         // keycodes without any symbol of the person's, or borrowed by us
  QHash<uint32_t, unsigned> borrowed_;    // keysym -> spare keycode carrying it
  QList<unsigned> borrowOrder_;           // least recently borrowed first
  QSet<unsigned> heldByUs_;               // keys whose key-down we posted without a key-up yet
  QHash<unsigned, Millis> spareLastUse_;  // spare keycode -> when it was last pressed
  QHash<unsigned, Millis> lastRelease_;   // keycode -> when we last released it
  int xiOpcode_ = -1;                     // the input extension's major opcode; -1 without XI 2
  bool watching_ = false;
  QHash<unsigned, int> sentPresses_;  // while watching: key events we sent, per keycode
  QHash<unsigned, int> sentReleases_;
  QHash<unsigned, int> seenPresses_;  // while watching: raw key events seen, ours and the person's
  QHash<unsigned, int> seenReleases_;
  Millis hostReadUpTo_{-1};  // key presses up to this time have been read by the target
  bool hostIgnoresPings_ = false;
  long pingSerial_ = 0;
  std::unique_ptr<Scheduler> ownScheduler_;
  Scheduler* scheduler_ = nullptr;
  QTimer restoreTimer_;
};

}  // namespace zq::platform
