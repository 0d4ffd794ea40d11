/*
 * Implements the fake keyboard: post() refuses unavailable key codes, records each accepted event
 * with the current virtual time, and for key-downs lets actOnHost() make the focused element of
 * the attached tree react. Time comes from the scheduler when one was given, with sub-millisecond
 * pauses carried in remainder_; without a scheduler it comes from a private clock. Host reactions
 * need attachHost() first, and until then events are only recorded.
 */
#include "platform/testing/FakeKeyboardSynth.h"

#include <QTextBoundaryFinder>

#include "platform/testing/FakeAxTree.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/ManualScheduler.h"

namespace zq::platform::testing {

namespace {

// Pauses are handed to the scheduler one millisecond at a time, and this is the step.
constexpr std::chrono::microseconds kMicrosPerMilli{1000};

// The start of the character (grapheme cluster) that ends at position.
int64_t previousCharacter(const QString& text, int64_t position) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(int(position));
  // Grapheme boundaries keep a combining sequence or surrogate pair together, so Backspace and
  // Shift+Left step over one visible character. toPreviousBoundary returns -1 when there is no
  // earlier boundary, and that case is clamped to 0.
  const qsizetype previous = finder.toPreviousBoundary();
  return previous < 0 ? 0 : previous;
}

// The start of the word before position, skipping white space first.
int64_t previousWord(const QString& text, int64_t position) {
  // Example: in "ab cd  " from position 7, trailing spaces are skipped to 5, then "cd" is skipped
  // to 3, which is returned.
  int64_t p = position;
  while (p > 0 && text[p - 1].isSpace()) --p;
  while (p > 0 && !text[p - 1].isSpace()) --p;
  return p;
}

}  // namespace

FakeKeyboardSynth::FakeKeyboardSynth(ManualScheduler* scheduler) : scheduler_(scheduler) {}

std::chrono::microseconds FakeKeyboardSynth::now() const {
  // Adds the scheduler's time to the pause not yet handed to it. For example, 2500 µs of pauses
  // from 0 advance the scheduler 2 ms and leave 500 µs, so this reads 2500 µs.
  if (scheduler_) return std::chrono::duration_cast<std::chrono::microseconds>(scheduler_->now()) + remainder_;
  return ownClock_;
}

void FakeKeyboardSynth::pause(std::chrono::microseconds duration) {
  if (!scheduler_) {
    ownClock_ += duration;
    return;
  }
  remainder_ += duration;
  // Only whole milliseconds reach the scheduler; the rest waits in remainder_ for later pauses.
  while (remainder_ >= kMicrosPerMilli) {
    remainder_ -= kMicrosPerMilli;
    scheduler_->advance(Millis(1));
  }
}

QList<KeyboardSynth::Event> FakeKeyboardSynth::events() const {
  QList<Event> events;
  for (const auto& p : posted_) events.append(p.event);
  return events;
}

int FakeKeyboardSynth::pressCount(uint16_t keyCode, uint64_t flags) const {
  int count = 0;
  // Each bool adds 0 or 1, so key-ups and events with any other flag set, extra modifiers
  // included, are not counted.
  for (const auto& p : posted_) count += p.event.keyDown && p.event.keyCode == keyCode && p.event.flags == flags;
  return count;
}

void FakeKeyboardSynth::attachHost(FakeAxTree* tree, FakePasteboard* pasteboard) {
  tree_ = tree;
  pasteboard_ = pasteboard;
}

bool FakeKeyboardSynth::post(const Event& event) {
  // Refused events are neither recorded nor acted on.
  if (unavailable_.contains(event.keyCode)) return false;
  posted_.append({event, now()});
  // Only key-downs drive the host; key-ups are just recorded.
  if (event.keyDown) actOnHost(event);
  return true;
}

void FakeKeyboardSynth::actOnHost(const Event& event) {
  if (!tree_) return;
  const std::shared_ptr<FakeAxElement> element = tree_->focused();
  // Nothing happens without an attached tree or a focused element that holds text.
  if (!element || !element->hasText()) return;
  // An event carrying text is pasted into the element whatever its flags.
  if (!event.text.isEmpty()) {
    element->paste(event.text);
    return;
  }
  const bool command = event.flags & Flag::Command;
  // In a terminal without a copy chord, Command+C does nothing and is not counted as a copy
  // request. Command+V pastes PRIMARY instead of the clipboard.
  if (frontChords_ == FrontChords::terminalWithoutCopy && command && event.keyCode == Key::C) return;
  if (frontChords_ == FrontChords::terminalWithoutCopy && command && event.keyCode == Key::V) {
    if (pasteboard_) element->paste(pasteboard_->primaryString().value_or(QString()));
    return;
  }
  if (command && event.keyCode == Key::C) {
    // Counted before the pasteboard check, so a copy with no clipboard attached still counts as
    // requested.
    ++copyRequests_;
    if (!pasteboard_) return;
    // Contents set by setCopyContents win over the element's selection.
    std::optional<Pasteboard::Contents> copied = copyContents_;
    if (!copied) {
      const QString selected = element->copySelection();
      if (selected.isEmpty()) return;  // nothing selected: hosts leave the clipboard alone
      copied = Pasteboard::Contents{{{FakePasteboard::kPlainText, selected.toUtf8()}}};
    }
    // The test's delay overrides the element's own. With no scheduler or a zero delay, the copy
    // lands at once.
    const std::chrono::milliseconds delay = copyDelay_.value_or(element->copyDelay());
    // The lambda captures these values and not this, so the deferred copy reads no member when it
    // runs.
    FakePasteboard* pasteboard = pasteboard_;
    // copyFrom makes the host's process the clipboard owner.
    const int64_t host = element->processIdentifier();
    if (scheduler_ && delay.count() > 0) {
      scheduler_->after(delay, [pasteboard, copied, host] { pasteboard->copyFrom(host, *copied); });
    } else {
      pasteboard->copyFrom(host, *copied);
    }
    return;
  }
  if (command && event.keyCode == Key::V) {
    // Command+V pastes the clipboard's text, or an empty string when the clipboard has none.
    if (pasteboard_) element->paste(pasteboard_->string().value_or(QString()));
    return;
  }
  const ax::Range selection = element->selection();
  const QString text = element->text();
  if (event.keyCode == Key::Delete) {
    // Backspace with a caret past the start first selects the previous character, then deletes the
    // selection by pasting an empty string.
    if (selection.length == 0 && selection.location > 0) {
      const int64_t start = previousCharacter(text, selection.location);
      element->setSelection({start, selection.location - start});
    }
    element->paste(QString());
    return;
  }
  if (event.keyCode == Key::RightArrow && !(event.flags & Flag::Shift)) {
    const int64_t end = selection.location + selection.length;
    // Without Shift, Right collapses a selection to its end, or moves a caret one code unit
    // forward, capped at the text length. For example, {2,3} becomes {5,0}, and a caret {4,0} in 4
    // characters stays {4,0}.
    element->setSelection({selection.length > 0 ? end : std::min<int64_t>(end + 1, text.size()), 0});
    return;
  }
  if (event.keyCode == Key::LeftArrow && (event.flags & Flag::Shift)) {
    const int64_t end = selection.location + selection.length;
    // Shift+Left extends the selection's start leftward, by a word with Option and by a character
    // otherwise, and keeps its end. For example, {3,2} in "ab cd" with Option gives previousWord =
    // 0, so the selection becomes {0,5}.
    const int64_t start = (event.flags & Flag::Option) ? previousWord(text, selection.location)
                                                       : previousCharacter(text, selection.location);
    element->setSelection({start, end - start});
  }
}

}  // namespace zq::platform::testing
