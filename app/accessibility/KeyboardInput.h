#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/x11/KeyboardSynth.h"

namespace zq {

// Makes the application in front believe the person pressed keys: one key press with modifiers,
// Backspace, paste, typing a string, and re-selecting text just written by Shift+Left presses.
// No state of its own; main thread only. A key event that cannot be made is skipped (its
// partner is still posted) and nothing is reported.
class KeyboardInput {
 public:
  enum class ReselectOutcome { completed, aborted };

  // Typed text rides on key-down events of at most this many UTF-16 units.
  static constexpr qsizetype kTypingChunkUnits = 512;
  // From this many characters on, re-selection goes word by word.
  static constexpr qsizetype kWordModeThreshold = 300;
  static constexpr int kMaxWordPresses = 1000;
  static constexpr std::chrono::microseconds kWordPressPause{1000};
  static constexpr std::chrono::microseconds kCharacterPressPause{500};

  // A write or a capture holds the keyboard from its first synthetic key to its last. Their waits
  // serve the event loop, so a second one could start from there (a hot key pressed meanwhile)
  // and interleave its keys and clipboard with the first's: a session of another holder is
  // refused while one is held. The holder's own nested sessions are not.
  class Session {
   public:
    Session(KeyboardInput& keyboard, const void* holder);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool held() const { return held_; }

   private:
    KeyboardInput& keyboard_;
    bool held_ = false;
  };

  explicit KeyboardInput(platform::KeyboardSynth& synth);
  KeyboardInput(const KeyboardInput&) = delete;
  KeyboardInput& operator=(const KeyboardInput&) = delete;

  // The instance the composition root installed; aborts with a clear message when there is none.
  static KeyboardInput& shared();
  static void setShared(KeyboardInput* keyboard);

  platform::KeyboardSynth& synth() const { return synth_; }

  // One key press (key-down then key-up, the flags on both).
  void postKey(uint16_t keyCode, uint64_t flags);
  void pressBackspace();
  void pressPaste();
  // Types the text as key-down events carrying up to kTypingChunkUnits UTF-16 units each, every
  // one followed by a bare key-up. A chunk never ends inside a surrogate pair or a CR LF.
  void typeText(const QString& text);
  // Selects the text that ends at the caret: one Shift+Left per character below
  // kWordModeThreshold characters, else one Option+Shift+Left per word (at most
  // kMaxWordPresses). shouldContinue is asked before every press; false aborts.
  ReselectOutcome reselectByKeyboard(const QString& text, const std::function<bool()>& shouldContinue);

 private:
  platform::KeyboardSynth& synth_;
  const void* holder_ = nullptr;
  int depth_ = 0;
};

}  // namespace zq
