#pragma once

#include <set>

#include <QList>
#include <QSet>
#include <optional>

#include "platform/desktop/Pasteboard.h"
#include "platform/x11/KeyboardSynth.h"

namespace zq::platform::testing {

class FakeAxTree;
class FakePasteboard;
class ManualScheduler;

// Records synthetic key events on virtual time and, once attached to a fake accessibility tree
// and clipboard, makes the focused fake host react as an application would: copy (after the
// host's copy delay), paste, typed text, Backspace and Shift(+Option)+Left selection growth.
class FakeKeyboardSynth final : public KeyboardSynth {
 public:
  struct Posted {
    Event event;
    std::chrono::microseconds at;
  };

  // With a scheduler, pauses move its virtual time (whole milliseconds as they accumulate).
  explicit FakeKeyboardSynth(ManualScheduler* scheduler = nullptr);

  bool post(const Event& event) override;
  uint64_t heldModifiers() override { return heldModifiers_; }
  bool isKeyDown(uint16_t keyCode) override { return heldKeys_.count(keyCode) > 0; }
  FrontChords frontChords() override { return frontChords_; }
  void pause(std::chrono::microseconds duration) override;

  // Virtual time in microseconds.
  std::chrono::microseconds now() const;
  QList<Posted> posted() const { return posted_; }
  QList<Event> events() const;
  // Key-down events of that key with exactly those flags.
  int pressCount(uint16_t keyCode, uint64_t flags) const;
  void clear() { posted_.clear(); }

  void setHeldModifiers(uint64_t flags) { heldModifiers_ = flags; }
  void setKeyDown(uint16_t keyCode, bool down) {
    if (down) {
      heldKeys_.insert(keyCode);
    } else {
      heldKeys_.erase(keyCode);
    }
  }
  // The application in front; a terminal without a copy chord ignores the copy keystroke (a real
  // one would get ^C) and pastes PRIMARY.
  void setFrontChords(FrontChords chords) { frontChords_ = chords; }
  // Events of these key codes cannot be made: they are refused and not recorded.
  void setUnavailableKeys(const QSet<uint16_t>& keyCodes) { unavailable_ = keyCodes; }

  void attachHost(FakeAxTree* tree, FakePasteboard* pasteboard);
  // What the host puts on the clipboard when asked to copy, in place of its selected text
  // (an image, say).
  void setCopyContents(std::optional<Pasteboard::Contents> contents) { copyContents_ = std::move(contents); }
  // The host copies only after this delay, overriding the focused element's own.
  void setCopyDelay(std::optional<std::chrono::milliseconds> delay) { copyDelay_ = delay; }
  // Copies the host has been asked for.
  int copyRequests() const { return copyRequests_; }

 private:
  void actOnHost(const Event& event);

  ManualScheduler* scheduler_;
  std::chrono::microseconds ownClock_{0};
  std::chrono::microseconds remainder_{0};
  uint64_t heldModifiers_ = 0;
  std::set<uint16_t> heldKeys_;
  FrontChords frontChords_ = FrontChords::editor;
  QSet<uint16_t> unavailable_;
  QList<Posted> posted_;
  FakeAxTree* tree_ = nullptr;
  FakePasteboard* pasteboard_ = nullptr;
  std::optional<Pasteboard::Contents> copyContents_;
  std::optional<std::chrono::milliseconds> copyDelay_;
  int copyRequests_ = 0;
};

}  // namespace zq::platform::testing
