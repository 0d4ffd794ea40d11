#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>
#include <functional>

#include "platform/x11/KeyboardSynth.h"

typedef struct _XDisplay Display;

namespace zq::platform {

// Synthetic keyboard through the XTest extension, on a connection of its own.
// - Keys are translated by X11KeyTranslation; terminals (by the active window's WM_CLASS unless
//   the owner supplies its own test) get Ctrl+Shift+C/V, the xterm family no copy keystroke and
//   Shift+Insert to paste.
// - Modifiers the person still holds are released around each synthetic key press and pressed
//   again afterwards, so a hot key's Shift does not turn Ctrl+V into Ctrl+Shift+V.
// - Text is typed code point by code point; a character the keymap lacks is typed by mapping it
//   onto a spare keycode. The spare keycodes go back to empty a while after the last use, once
//   the target has read the changed keymap.
class XTestKeyboardSynth final : public KeyboardSynth {
 public:
  struct Options {
    // How the application in front copies and pastes; empty: judge by the active window.
    std::function<FrontChords()> frontChords;
  };
  // How long a borrowed spare keycode keeps its character after the last use.
  static constexpr std::chrono::milliseconds kSpareKeycodeRestoreDelay{500};
  // Before a spare keycode is given another character, the target must have read the first one.
  static constexpr std::chrono::milliseconds kSpareKeycodeReuseSettle{100};

  XTestKeyboardSynth();
  explicit XTestKeyboardSynth(Options options);
  ~XTestKeyboardSynth() override;
  XTestKeyboardSynth(const XTestKeyboardSynth&) = delete;
  XTestKeyboardSynth& operator=(const XTestKeyboardSynth&) = delete;

  // False without an X display or without the XTest extension; every post then fails.
  bool isConnected() const { return display_ != nullptr; }

  bool post(const Event& event) override;
  uint64_t heldModifiers() override;
  FrontChords frontChords() override;
  void pause(std::chrono::microseconds duration) override;

  // Gives every borrowed spare keycode back at once.
  void restoreSpareKeycodes();

 private:
  struct KeyStroke {
    unsigned keycode = 0;
    bool shift = false;
  };
  void loadKeyboardMapping();
  unsigned keycodeForKeysym(uint32_t keysym);
  std::optional<KeyStroke> strokeForKeysym(uint32_t keysym);
  QList<unsigned> releaseHeldModifiers();
  void pressAgain(const QList<unsigned>& keycodes);
  void fakeKey(unsigned keycode, bool down);
  bool typeText(const QString& text);

  Options options_;
  Display* display_ = nullptr;
  int minKeycode_ = 0;
  int maxKeycode_ = 0;
  int keysymsPerKeycode_ = 0;
  QList<uint32_t> mapping_;  // core keyboard mapping, keysymsPerKeycode_ entries per keycode
  QList<unsigned> spareKeycodes_;
  QHash<uint32_t, unsigned> borrowed_;  // keysym -> spare keycode carrying it
  QList<unsigned> borrowOrder_;         // least recently borrowed first
  QSet<unsigned> heldByUs_;             // keys whose key-down we posted without a key-up yet
  QTimer restoreTimer_;
};

}  // namespace zq::platform
