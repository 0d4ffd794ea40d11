#include "app/accessibility/KeyboardInput.h"
#include "platform/foundation/TextMetrics.h"

#include <QTextBoundaryFinder>
#include <cstdio>
#include <cstdlib>

namespace zq {

namespace {

using Key = platform::KeyboardSynth::Key;
using Flag = platform::KeyboardSynth::Flag;
using Event = platform::KeyboardSynth::Event;

KeyboardInput* sharedKeyboard = nullptr;

qsizetype wordCount(const QString& text) {
  qsizetype words = 0;
  bool inWord = false;
  for (const QChar c : text) {
    const bool space = c.isSpace();
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

}  // namespace

KeyboardInput::KeyboardInput(platform::KeyboardSynth& synth) : synth_(synth) {}

KeyboardInput::Session::Session(KeyboardInput& keyboard, const void* holder) : keyboard_(keyboard) {
  if (keyboard_.holder_ && keyboard_.holder_ != holder) return;
  keyboard_.holder_ = holder;
  ++keyboard_.depth_;
  held_ = true;
}

KeyboardInput::Session::~Session() {
  if (!held_) return;
  if (--keyboard_.depth_ == 0) keyboard_.holder_ = nullptr;
}

KeyboardInput& KeyboardInput::shared() {
  if (!sharedKeyboard) {
    std::fputs("KeyboardInput::shared() used before the composition root installed one\n", stderr);
    std::abort();
  }
  return *sharedKeyboard;
}

void KeyboardInput::setShared(KeyboardInput* keyboard) { sharedKeyboard = keyboard; }

void KeyboardInput::postKey(uint16_t keyCode, uint64_t flags) {
  synth_.post(Event{keyCode, flags, true, {}});
  synth_.post(Event{keyCode, flags, false, {}});
}

void KeyboardInput::pressBackspace() { postKey(Key::Delete, 0); }

void KeyboardInput::pressPaste() { postKey(Key::V, Flag::Command); }

void KeyboardInput::typeText(const QString& text) {
  const qsizetype total = text.size();
  for (qsizetype start = 0; start < total;) {
    qsizetype end = std::min(start + kTypingChunkUnits, total);
    // Half a surrogate pair cannot be typed, and a CR LF cut apart types two line breaks: either
    // pair goes into the next chunk whole.
    if (end < total && end - start > 1 &&
        ((text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()) ||
         (text[end - 1] == QLatin1Char('\r') && text[end] == QLatin1Char('\n'))))
      --end;
    synth_.post(Event{Key::A, 0, true, text.mid(start, end - start)});
    synth_.post(Event{Key::A, 0, false, {}});
    start = end;
  }
}

KeyboardInput::ReselectOutcome KeyboardInput::reselectByKeyboard(const QString& text,
                                                                 const std::function<bool()>& shouldContinue) {
  const qsizetype characters = graphemeCount(text);
  const bool wordMode = characters >= kWordModeThreshold;
  const qsizetype presses = wordMode ? std::min<qsizetype>(wordCount(text), kMaxWordPresses) : characters;
  const uint64_t flags = wordMode ? (Flag::Shift | Flag::Option) : Flag::Shift;
  const auto pause = wordMode ? kWordPressPause : kCharacterPressPause;
  for (qsizetype i = 0; i < presses; ++i) {
    if (shouldContinue && !shouldContinue()) return ReselectOutcome::aborted;
    postKey(Key::LeftArrow, flags);
    synth_.pause(pause);
  }
  return ReselectOutcome::completed;
}

}  // namespace zq
