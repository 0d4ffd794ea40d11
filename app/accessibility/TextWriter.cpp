#include "app/accessibility/TextWriter.h"

#include <cstdio>
#include <cstdlib>

#include "app/accessibility/AXManager.h"
#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/KeyboardInput.h"
#include "app/accessibility/WriteGuard.h"
#include "app/accessibility/WrittenTextComparison.h"
#include "platform/ax/Attribute.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/TextMetrics.h"

namespace zq {

namespace {

using Attribute = ax::Attribute;
using Key = platform::KeyboardSynth::Key;
using Chords = platform::KeyboardSynth::FrontChords;
using Verification = WriteGuard::Verification;

TextWriter* sharedWriter = nullptr;

const QString kReplace = QStringLiteral("[ZQ-Mac][AX-Replace]");
const QString kSmartReplace = QStringLiteral("[ZQ-Mac][AX-SmartReplace]");
const QString kRangeReplace = QStringLiteral("[ZQ-Mac][AX-RangeReplace]");
const QString kPaste = QStringLiteral("[ZQ-Mac][AX-Paste]");

QString lenDetail(const QString& text) { return QStringLiteral("len=%1").arg(graphemeCount(text)); }

bool splitsPair(const QString& text, int64_t position) {
  return position > 0 && position < text.size() && text[position - 1].isHighSurrogate() &&
         text[position].isLowSurrogate();
}

// The range as positions in the text, when it lies inside it without splitting a character.
bool mapsOnto(const QString& text, int64_t location, int64_t length) {
  return location >= 0 && length >= 0 && location + length <= text.size() && !splitsPair(text, location) &&
         !splitsPair(text, location + length);
}

// How a selected-text write changed the element's value.
struct SelectedTextJudgement {
  enum Kind { written, unchanged, other } kind = other;
  int64_t location = 0;
  int64_t writtenLength = 0;  // the written text's length as the host stores it
};

// Judges by the value before and after: the selection (at its range, else at any place that held
// the selected text) replaced by the text. Nothing when there is nothing to judge by.
std::optional<SelectedTextJudgement> judgeSelectedTextWrite(const QString& before, const std::optional<QString>& after,
                                                            const std::optional<ax::Range>& range,
                                                            const std::optional<QString>& selectedBefore,
                                                            const QString& text) {
  QList<ax::Range> candidates;
  if (range) {
    candidates.append(*range);
  } else if (selectedBefore && !selectedBefore->isEmpty()) {
    for (qsizetype at = before.indexOf(*selectedBefore); at >= 0; at = before.indexOf(*selectedBefore, at + 1))
      candidates.append(ax::Range{at, selectedBefore->size()});
  } else {
    return std::nullopt;
  }
  if (!after) return SelectedTextJudgement{};
  if (WrittenTextComparison::same(*after, before)) return SelectedTextJudgement{SelectedTextJudgement::unchanged};
  for (const ax::Range& r : candidates) {
    if (!mapsOnto(before, r.location, r.length)) continue;
    const QString expected = before.left(r.location) + text + before.mid(r.location + r.length);
    if (!WrittenTextComparison::same(expected, *after)) continue;
    const int64_t stored = after->size() - (before.size() - r.length);
    return SelectedTextJudgement{SelectedTextJudgement::written, r.location, stored > 0 ? stored : text.size()};
  }
  return SelectedTextJudgement{};
}

// The length a pasted text took in the host, from the value before and after the paste (a Qt
// document keeps CR LF as one break): only when the value shows the text there.
std::optional<int64_t> pastedLength(const std::optional<QString>& before, int64_t replacedLength,
                                    const std::optional<QString>& after, int64_t location, const QString& text) {
  if (!before || !after) return std::nullopt;
  const int64_t stored = after->size() - (before->size() - replacedLength);
  if (stored <= 0 || !mapsOnto(*after, location, stored)) return std::nullopt;
  if (!WrittenTextComparison::same(after->mid(location, stored), text)) return std::nullopt;
  return stored;
}

}  // namespace

TextWriter::TextWriter(WriteGuard& guard) : guard_(guard) {}

void TextWriter::logKeyboardBusy() { logLine("[ZQ-Mac][Apply] stage=refused reason=keyboardBusy"); }

TextWriter& TextWriter::shared() {
  if (!sharedWriter) {
    std::fputs("TextWriter::shared() used before the composition root installed one\n", stderr);
    std::abort();
  }
  return *sharedWriter;
}

void TextWriter::setShared(TextWriter* writer) { sharedWriter = writer; }

// ---------------------------------------------------------------------------------------------
// Selected text

bool TextWriter::replaceSelectedText(const QString& text, ApplyRestorationContextRef context) {
  const KeyboardInput::Session session(guard_.keyboard(), this);
  if (!session.held()) {
    logKeyboardBusy();
    return false;
  }
  const QString m = QStringLiteral("replaceSelectedText");
  guard_.logApply(m, QStringLiteral("start"), std::nullopt);
  // A password field cannot be read back, so the write could never be proved: never written.
  if (guard_.isSecureTextFieldFocused()) return false;
  const bool ownContext = !context;
  if (ownContext) context = guard_.makeApplyRestorationContext(m);
  auto finish = [&](bool result) {
    if (ownContext && context) context->isCompleted = true;
    return result;
  };

  AccessibilityService& service = guard_.service();
  const ax::ElementRef focused = AXManager::focusedElement(service.system());
  if (!focused) {
    // Path A: nothing to write through; the paste goes wherever the keyboard focus is.
    printLine(kReplace + QStringLiteral(" No valid focused AXUIElement"));
    guard_.logApply(m, QStringLiteral("no-focused-element"), false);
    printLine(kReplace + QStringLiteral(" Falling back to paste (smart)"));
    const PasteOutcome pasted = pasteSmartOutcome(text, std::nullopt, true);
    printLine(kReplace + QStringLiteral(" Fallback paste: ") +
              (pasted.written ? QStringLiteral("success") : QStringLiteral("failed")));
    guard_.logApply(m, QStringLiteral("fallback-pasteSmart"), pasted.written);
    // The paste path has re-selected the text already; a second re-selection would reach over
    // the person's text before it.
    if (pasted.written && !pasted.refused)
      guard_.highlightWrittenText(context, m, QStringLiteral("global-fallback-highlight"), nullptr, std::nullopt, true);
    return finish(pasted.written);
  }

  ax::ElementRef element = service.resolveTextElement(focused, AccessibilityService::kResolveDepth);
  if (!element) element = focused;
  const std::optional<ax::Range> range = AXManager::selectedRange(element);
  const int64_t location = range ? range->location : 0;
  const bool keyboardOnly = !range;
  // The fallback paste knows where its text begins only from the element's own range.
  const std::optional<int64_t> pasteAt = range ? std::optional<int64_t>(range->location) : std::nullopt;
  const std::optional<QString> before = service.valueString(element);
  const std::optional<QString> selectedBefore = before ? AXManager::selectedText(element) : std::nullopt;

  printLine(kReplace + QStringLiteral(" Attempting kAXSelectedTextAttribute on element: ") + element->description());
  const ax::Error error = element->setAttributeValue(Attribute::SelectedText, text);
  if (error != ax::Error::Success) {
    // Path B.
    printLine(kReplace + QStringLiteral(" kAXSelectedTextAttribute failed: %1").arg(ax::code(error)));
    guard_.logApply(m, QStringLiteral("ax-set"), false, QStringLiteral("code=%1").arg(ax::code(error)));
    printLine(kReplace + QStringLiteral(" Falling back to paste (smart) with AX restore attempt"));
    return finish(fallbackPaste(text, pasteAt, keyboardOnly, element, context,
                                QStringLiteral("fallback-pasteSmart-with-restore"),
                                QStringLiteral("ax-failure-fallback-highlight")));
  }
  printLine(kReplace + QStringLiteral(" Success via kAXSelectedTextAttribute"));

  // Judged by the whole value where the element has one: an ignored or half-done write shows
  // there, while a re-selection of (location, length) would "prove" whatever text lies there.
  if (before) {
    const std::optional<QString> after = service.valueString(element);
    if (const auto judged = judgeSelectedTextWrite(*before, after, range, selectedBefore, text)) {
      if (judged->kind == SelectedTextJudgement::written) {
        WriteGuard::RestoreOutcome outcome;
        if (range)
          outcome = guard_.restoreSelection(text, judged->location, false, element, context, m, judged->writtenLength);
        printLine(kReplace + QStringLiteral(" Verified: matches newText"));
        guard_.logApply(m, QStringLiteral("ax-verify"), true);
        if (!outcome.restored) guard_.reselectWrittenText(text, context, m);
        guard_.highlightWrittenText(context, m, QStringLiteral("highlight"), element, outcome.range,
                                    !outcome.range.has_value());
        return finish(true);
      }
      if (judged->kind == SelectedTextJudgement::unchanged) {
        printLine(kReplace + QStringLiteral(" Verification failed: value unchanged"));
        guard_.logApply(m, QStringLiteral("ax-verify"), false, QStringLiteral("reason=unchanged"));
      } else {
        // Something else changed: the person's text goes back before the paste.
        printLine(kReplace + QStringLiteral(" Verification failed: value changed otherwise; restoring it"));
        guard_.logApply(m, QStringLiteral("ax-verify"), false, QStringLiteral("reason=mismatch"));
        const ax::Error undo = element->setAttributeValue(Attribute::Value, *before);
        const std::optional<QString> restored = service.valueString(element);
        if (undo != ax::Error::Success || !restored || !WrittenTextComparison::same(*restored, *before)) {
          guard_.logApply(m, QStringLiteral("ax-value-restore"), false);
          return finish(false);
        }
      }
      // The paste goes over the original selection.
      if (range) element->setAttributeValue(Attribute::SelectedTextRange, *range);
      printLine(kReplace + QStringLiteral(" Falling back to paste after false positive"));
      return finish(fallbackPaste(text, pasteAt, keyboardOnly, element, context, QStringLiteral("fallback-pasteSmart"),
                                  QStringLiteral("fallback-highlight")));
    }
  }

  // No value to judge by: the selection read back.
  WriteGuard::RestoreOutcome outcome;
  if (!keyboardOnly) outcome = guard_.restoreSelection(text, location, false, element, context, m);
  const std::optional<QString> readBack = AXManager::selectedText(element);
  bool verified = false;
  if (!readBack) {
    printLine(kReplace + QStringLiteral(" Verification failed: could not read back selected text"));
    guard_.logApply(m, QStringLiteral("ax-verify-missing"), false);
  } else if (!WrittenTextComparison::same(*readBack, text)) {
    // Lengths only: both texts are the person's.
    printLine(kReplace + QStringLiteral(" Verification failed: expected %1 chars but got %2 chars")
                             .arg(graphemeCount(text))
                             .arg(graphemeCount(*readBack)));
    guard_.logApply(m, QStringLiteral("ax-verify"), false);
  } else {
    printLine(kReplace + QStringLiteral(" Verified: matches newText"));
    guard_.logApply(m, QStringLiteral("ax-verify"), true);
    verified = true;
  }
  if (!verified) {
    printLine(kReplace + QStringLiteral(" Falling back to paste after false positive"));
    return finish(fallbackPaste(text, pasteAt, keyboardOnly, element, context, QStringLiteral("fallback-pasteSmart"),
                                QStringLiteral("fallback-highlight")));
  }
  if (!outcome.restored) guard_.reselectWrittenText(text, context, m);
  guard_.highlightWrittenText(context, m, QStringLiteral("highlight"), element, outcome.range,
                              !outcome.range.has_value());
  return finish(true);
}

bool TextWriter::fallbackPaste(const QString& text, std::optional<int64_t> location, bool keyboardOnly,
                               const ax::ElementRef& element, const ApplyRestorationContextRef& context,
                               const QString& pasteStage, const QString& highlightStage) {
  const QString m = QStringLiteral("replaceSelectedText");
  const PasteOutcome pasted = pasteSmartOutcome(text, location, keyboardOnly);
  printLine(kReplace + QStringLiteral(" Fallback paste: ") +
            (pasted.written ? QStringLiteral("success") : QStringLiteral("failed")));
  guard_.logApply(m, pasteStage, pasted.written);
  if (!pasted.written || pasted.refused) return pasted.written;
  guard_.service().scheduler().spinFor(kFallbackSettle);
  // The paste path has re-selected the text: by range that is safe to repeat, by keyboard it is
  // not (the presses would reach over the person's text before it).
  WriteGuard::RestoreOutcome outcome;
  if (!keyboardOnly && location) outcome = guard_.restoreSelection(text, *location, false, element, context, m);
  guard_.highlightWrittenText(context, m, highlightStage, element, outcome.range, !outcome.range.has_value());
  return true;
}

bool TextWriter::pasteSmart(const QString& text, int64_t location, bool keyboardRestore) {
  const KeyboardInput::Session session(guard_.keyboard(), this);
  if (!session.held()) {
    logKeyboardBusy();
    return false;
  }
  return pasteSmartOutcome(text, location, keyboardRestore).written;
}

TextWriter::PasteOutcome TextWriter::pasteSmartOutcome(const QString& text, std::optional<int64_t> location,
                                                       bool keyboardRestore) {
  const QString m = QStringLiteral("pasteSmart");
  guard_.logApply(m, QStringLiteral("start"), std::nullopt, QStringLiteral("mode=plain ") + lenDetail(text));
  guard_.logApply(m, QStringLiteral("auto-plain"), true);
  return deleteThenPaste(text, location, keyboardRestore);
}

// ---------------------------------------------------------------------------------------------
// Paste

bool TextWriter::putOnClipboard(const QString& text) {
  // From here on a clipboard change is ours or the person's, never a late copy to undo.
  guard_.noteOwnClipboardWrite();
  platform::Pasteboard& pasteboard = guard_.pasteboard();
  pasteboard.clearContents();
  pasteboard.setString(text);
  // These terminals paste PRIMARY (Shift+Insert).
  if (guard_.frontChords() == Chords::terminalWithoutCopy) pasteboard.setPrimaryString(text);
  return pasteboard.string() == text;
}

bool TextWriter::pasteClipboardText(const QString& text) {
  const KeyboardInput::Session session(guard_.keyboard(), this);
  if (!session.held()) {
    logKeyboardBusy();
    return false;
  }
  const QString m = QStringLiteral("pasteClipboardText");
  guard_.logApply(m, QStringLiteral("start"), std::nullopt, lenDetail(text));
  if (!putOnClipboard(text)) {
    printLine(kPaste + QStringLiteral(" Failed to write to clipboard"));
    return false;
  }
  printLine(kPaste + QStringLiteral(" Wrote to clipboard successfully"));
  printLine(kPaste + QStringLiteral(" Posting Cmd+V down"));
  printLine(kPaste + QStringLiteral(" Posting Cmd+V up"));
  guard_.keyboard().pressPaste();
  guard_.service().scheduler().spinFor(kPasteSettle);
  printLine(kPaste + QStringLiteral(" Paste event posted"));
  guard_.logApply(m, QStringLiteral("finish"), true);
  return true;
}

bool TextWriter::insertByPlainPaste(const QString& text) {
  const KeyboardInput::Session session(guard_.keyboard(), this);
  if (!session.held()) {
    logKeyboardBusy();
    return false;
  }
  const QString m = QStringLiteral("insertByPlainPaste");
  guard_.logApply(m, QStringLiteral("start"), std::nullopt, lenDetail(text));
  if (guard_.isSecureTextFieldFocused() || text.isEmpty()) return false;
  const ApplyRestorationContextRef context = guard_.makeApplyRestorationContext(m);
  const bool ok = pasteClipboardText(text);
  if (ok) {
    guard_.service().scheduler().spinFor(kPlainPasteSettle);
    guard_.reselectWrittenText(text, context, m);
    if (!guard_.terminalInFront())
      guard_.highlightWrittenText(context, m, QStringLiteral("highlight"), nullptr, std::nullopt, true);
  }
  guard_.logApply(m, QStringLiteral("finish"), ok);
  if (context) context->isCompleted = true;
  return ok;
}

bool TextWriter::insertByDeleteThenPaste(const QString& text, std::optional<int64_t> location, bool keyboardRestore) {
  return deleteThenPaste(text, location, keyboardRestore).written;
}

TextWriter::PasteOutcome TextWriter::deleteThenPaste(const QString& text, std::optional<int64_t> location,
                                                     bool keyboardRestore) {
  const KeyboardInput::Session session(guard_.keyboard(), this);
  if (!session.held()) {
    logKeyboardBusy();
    return PasteOutcome{};
  }
  const QString m = QStringLiteral("insertByDeleteThenPaste");
  guard_.logApply(m, QStringLiteral("start"), std::nullopt, lenDetail(text));
  if (guard_.isSecureTextFieldFocused() || text.isEmpty()) return {};
  const ApplyRestorationContextRef context = guard_.makeApplyRestorationContext(m);
  const QString host = guard_.frontmostBundleIdOrUnknown();
  const bool terminal = guard_.terminalInFront();
  platform::Pasteboard& pasteboard = guard_.pasteboard();
  platform::Scheduler& scheduler = guard_.service().scheduler();
  KeyboardInput& keyboard = guard_.keyboard();

  // Everything the person had on the clipboard, every format.
  guard_.resetCopyUnanswered();
  const platform::Pasteboard::Contents saved = pasteboard.contents();
  const int64_t savedCount = pasteboard.changeCount();
  int64_t baseline = savedCount;
  const WriteGuard::SelectionSeen seen = guard_.detectSelection(baseline, &saved);
  const int64_t personCount = pasteboard.changeCount();
  // Only a selection the element reports is deleted: a host that copies the current line when
  // nothing is selected fools the probe, and a Backspace would then eat a character. A selection
  // seen only by the probe is replaced by the paste itself.
  const bool deleted = seen == WriteGuard::SelectionSeen::byAccessibility && !terminal;
  if (deleted) {
    keyboard.pressBackspace();
    guard_.logApply(m, QStringLiteral("delete-before"), std::nullopt, QStringLiteral("selection=1"));
    scheduler.spinFor(kAfterDelete);
  }

  // The value around the paste tells how long the text is as the host stores it, so the
  // restored selection covers exactly the text (and not a character of the person's beyond it).
  const ax::ElementRef target = terminal ? nullptr : guard_.focusedTextElement();
  const std::optional<QString> valueBefore = target ? guard_.service().valueString(target) : std::nullopt;
  const std::optional<ax::Range> replaced = valueBefore ? AXManager::selectedRange(target) : std::nullopt;

  putOnClipboard(text);
  keyboard.pressPaste();
  logLine(QStringLiteral("[ZQ-Mac][Apply] host=") + guard_.frontmostBundleIdOrUnknown() + QStringLiteral(" method=") +
          m + QStringLiteral(" stage=paste-plain"));
  scheduler.spinFor(kAfterPaste);

  QString strategy = deleted ? QStringLiteral("delete+plain-paste") : QStringLiteral("plain-paste");
  Verification verification = Verification::notVerified;
  std::optional<ax::Range> highlightRange;
  if (!terminal) {
    // Without a known start the written text is taken back from the caret by keyboard: an offset
    // would select (and the typing below replace) text of the person's elsewhere in the field.
    const bool byKeyboard = keyboardRestore || !location;
    const std::optional<int64_t> written =
        byKeyboard ? std::nullopt
                   : pastedLength(valueBefore, replaced ? replaced->length : 0,
                                  valueBefore ? guard_.service().valueString(target) : std::nullopt, *location, text);
    const WriteGuard::RestoreOutcome restored =
        guard_.restoreSelection(text, location.value_or(0), byKeyboard, nullptr, context, m, written);
    if (restored.restored)
      logLine(QStringLiteral("[ZQ-Mac][Insert] Restored selection strategy=") +
              (byKeyboard ? QStringLiteral("keyboard") : QStringLiteral("ax")));
    verification = guard_.verifyByCopy(text, context, m, kVerifyTimeout);
    highlightRange = restored.range;
    if (verification == Verification::notVerified) {
      strategy = QStringLiteral("type");
      const ax::ElementRef element = guard_.focusedTextElement();
      const std::optional<QString> selected = element ? AXManager::selectedText(element) : std::nullopt;
      if (!selected || WrittenTextComparison::same(*selected, text)) {
        // Our own pasted text is selected (or nothing can tell): it goes before the typing.
        keyboard.pressBackspace();
      } else {
        // Other text is selected: the paste never arrived. The caret goes where it should have
        // landed (or, with no known place, to the end of that selection), and the person's text
        // stays.
        const bool placed =
            location && element &&
            element->setAttributeValue(Attribute::SelectedTextRange, ax::Range{*location, 0}) == ax::Error::Success;
        if (!placed && !selected->isEmpty()) keyboard.postKey(Key::RightArrow, 0);
      }
      keyboard.typeText(text);
      highlightRange = byKeyboard ? std::nullopt : std::optional<ax::Range>(ax::Range{*location, text.size()});
    }
    if (verification != Verification::refused)
      guard_.highlightWrittenText(context, m, QStringLiteral("highlight"), nullptr, highlightRange,
                                  !highlightRange.has_value());
  }

  // The person's clipboard comes back once the host has taken the paste, only if it changed.
  // A copy that did not come in time may still come, and must not replace it for good either.
  platform::Pasteboard* board = &pasteboard;
  WriteGuard* guard = &guard_;
  const bool watch = guard_.copyUnanswered();
  scheduler.after(kClipboardRestoreDelay, [board, guard, saved, personCount, watch] {
    if (board->changeCount() != personCount) board->setContents(saved);
    if (watch) guard->watchForLateCopy(saved);
  });

  const bool verified = verification == Verification::verified;
  logLine(QStringLiteral("[ZQ-Mac][Insert] host=") + host + QStringLiteral(" strategy=") + strategy +
          QStringLiteral(" len=%1 verified=%2").arg(graphemeCount(text)).arg(verified ? 1 : 0));
  guard_.logApply(m, QStringLiteral("finish"), true,
                  QStringLiteral("strategy=") + strategy + QStringLiteral(" verified=%1").arg(verified ? 1 : 0));
  if (context) context->isCompleted = true;
  return {true, verification == Verification::refused};
}

// ---------------------------------------------------------------------------------------------
// Typing

bool TextWriter::insertByTyping(const QString& text) {
  const KeyboardInput::Session session(guard_.keyboard(), this);
  if (!session.held()) {
    logKeyboardBusy();
    return false;
  }
  const QString m = QStringLiteral("insertByTyping");
  guard_.logApply(m, QStringLiteral("start"), std::nullopt, lenDetail(text));
  if (guard_.isSecureTextFieldFocused() || text.isEmpty()) return false;
  const bool terminal = guard_.terminalInFront();
  if (terminal && (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))) {
    // A typed Return would run the command line.
    guard_.logApply(m, QStringLiteral("refused"), false, QStringLiteral("reason=line_break_in_terminal"));
    return false;
  }
  const ApplyRestorationContextRef context = guard_.makeApplyRestorationContext(m);
  KeyboardInput& keyboard = guard_.keyboard();
  if (!terminal) {
    guard_.resetCopyUnanswered();
    int64_t baseline = guard_.pasteboard().changeCount();
    const WriteGuard::SelectionSeen seen = guard_.detectSelection(baseline);
    if (guard_.copyUnanswered()) guard_.watchForLateCopy(guard_.pasteboard().contents());
    // Typing replaces a selection by itself; only one the element reports is deleted first (a
    // host copying its current line would otherwise lose a character).
    if (seen == WriteGuard::SelectionSeen::byAccessibility) {
      keyboard.pressBackspace();
      guard_.logApply(m, QStringLiteral("delete-before"), std::nullopt, QStringLiteral("selection=1"));
    }
  }
  keyboard.typeText(text);
  if (!terminal) {
    guard_.reselectWrittenText(text, context, m);
    guard_.highlightWrittenText(context, m, QStringLiteral("highlight"), nullptr, std::nullopt, true);
  }
  logLine(QStringLiteral("[ZQ-Mac][Insert] host=") + guard_.frontmostBundleIdOrUnknown() +
          QStringLiteral(" strategy=type len=%1 verified=0").arg(graphemeCount(text)));
  guard_.logApply(m, QStringLiteral("finish"), true);
  if (context) context->isCompleted = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Range splice

bool TextWriter::replaceSelectedTextSmart(const QString& text, const ApplyRestorationContextRef& context) {
  return splice(SpliceKind::currentSelection, std::nullopt, text, context, std::nullopt);
}

bool TextWriter::replaceSelectedTextInFull(int64_t location, int64_t length, const QString& text,
                                           const ApplyRestorationContextRef& context,
                                           const std::optional<QString>& expectedSelection) {
  return splice(SpliceKind::capturedRange, ax::Range{location, length}, text, context, expectedSelection);
}

bool TextWriter::splice(SpliceKind kind, std::optional<ax::Range> givenRange, const QString& text,
                        const ApplyRestorationContextRef& context, const std::optional<QString>& expectedSelection) {
  const bool current = kind == SpliceKind::currentSelection;
  const QString m = current ? QStringLiteral("replaceSelectedTextSmart") : QStringLiteral("replaceSelectedTextInFull");
  const QString p = current ? kSmartReplace : kRangeReplace;
  logLine(QStringLiteral("[ZQ-Mac][Apply] host=") + guard_.frontmostBundleIdOrUnknown() + QStringLiteral(" method=") +
          m + QStringLiteral(" stage=start"));
  // The element the resolve settles on may be a label beside a password field in the focused
  // row: the password field's neighbourhood is never written, as on every other path.
  if (guard_.isSecureTextFieldFocused()) return false;
  AccessibilityService& service = guard_.service();
  const ax::ElementRef focused = AXManager::focusedElement(service.system());
  if (!focused) {
    printLine(p + QStringLiteral(" No valid focused AXUIElement"));
    guard_.logApply(m, QStringLiteral("no-focused-element"), false);
    return false;
  }
  ax::ElementRef element = service.resolveTextElement(focused, AccessibilityService::kResolveDepth);
  if (!element) element = focused;
  printLine(p + QStringLiteral(" Attempting on element: ") + element->description());

  std::optional<ax::Range> range = givenRange;
  bool rangeIsRange = true;
  if (current) {
    const ax::Result r = element->copyAttributeValue(Attribute::SelectedTextRange);
    if (!r.ok()) printLine(p + QStringLiteral(" Failed to get selected range: %1").arg(ax::code(r.error)));
    range = r.range();
    rangeIsRange =
        !r.ok() || std::holds_alternative<ax::Range>(r.value) || std::holds_alternative<std::monostate>(r.value);
  }
  const ax::Result v = element->copyAttributeValue(Attribute::Value);
  if (!v.ok()) printLine(p + QStringLiteral(" Failed to get current value: %1").arg(ax::code(v.error)));
  // A password field's value is never read or rewritten.
  const std::optional<QString> value = AXManager::isSecureTextField(element) ? std::nullopt : v.string();
  if (current && (!range || !value)) {
    printLine(p + (rangeIsRange ? QStringLiteral(" Invalid range or value") : QStringLiteral(" Invalid AXValue type")));
    return false;
  }
  if (!value) {
    printLine(p + QStringLiteral(" Invalid current value"));
    return false;
  }
  if (!mapsOnto(*value, range->location, range->length)) {
    printLine(p + QStringLiteral(" Invalid range for the current value"));
    return false;
  }
  if (expectedSelection &&
      !WrittenTextComparison::same(value->mid(range->location, range->length), *expectedSelection)) {
    // The text moved or changed since the capture: the range would cut the wrong place.
    printLine(p + QStringLiteral(" Range no longer holds the captured selection"));
    return false;
  }

  const QString newValue = value->left(range->location) + text + value->mid(range->location + range->length);
  const ax::Error set = element->setAttributeValue(Attribute::Value, newValue);
  if (set != ax::Error::Success) {
    printLine(p + QStringLiteral(" Set value failed: %1").arg(ax::code(set)));
    guard_.logApply(m, QStringLiteral("ax-set"), false, QStringLiteral("code=%1").arg(ax::code(set)));
    return false;
  }
  // A set that answers success proves nothing: the value read back does.
  const std::optional<QString> after = service.valueString(element);
  if (!after || !WrittenTextComparison::same(*after, newValue)) {
    const bool unchanged = after && WrittenTextComparison::same(*after, *value);
    if (!unchanged) {
      // Half done or done otherwise: the person's text goes back, so the next write starts from it.
      printLine(p + QStringLiteral(" Value read back differs; restoring the previous value"));
      element->setAttributeValue(Attribute::Value, *value);
    } else {
      printLine(p + QStringLiteral(" Value unchanged after set"));
    }
    guard_.logApply(m, QStringLiteral("ax-set"), false,
                    unchanged ? QStringLiteral("reason=unchanged") : QStringLiteral("reason=mismatch"));
    return false;
  }
  printLine(p + QStringLiteral(" Success setting new value"));

  // The written text's length as the host stores it (a Qt document keeps CR LF as one break).
  const int64_t stored = after->size() - (value->size() - range->length);
  const ax::Range selection{range->location, stored >= 0 ? stored : text.size()};
  const ax::Error selected = element->setAttributeValue(Attribute::SelectedTextRange, selection);
  printLine(p + QStringLiteral(" Set new selection range: ") +
            (selected == ax::Error::Success ? QStringLiteral("success")
                                            : QStringLiteral("failed %1").arg(ax::code(selected))));
  guard_.highlightWrittenText(context, m, QStringLiteral("highlight"), element, selection, false);
  guard_.logApply(m, QStringLiteral("ax-range-replace"), true);
  return true;
}

bool TextWriter::insertByAXSmart(const QString& text, const std::optional<CapturedText>& captured) {
  const KeyboardInput::Session session(guard_.keyboard(), this);
  if (!session.held()) {
    logKeyboardBusy();
    return false;
  }
  const QString m = QStringLiteral("insertByAXSmart");
  guard_.logApply(m, QStringLiteral("start"), std::nullopt, lenDetail(text));
  const ApplyRestorationContextRef context = guard_.makeApplyRestorationContext(m);
  bool result = false;
  if (replaceSelectedTextSmart(text, context)) {
    guard_.logApply(m, QStringLiteral("replaceSelectedTextSmart"), true);
    result = true;
  } else if (captured && captured->rangeIsSelection &&
             replaceSelectedTextInFull(captured->range.location, captured->range.length, text, context,
                                       captured->selectedText)) {
    // Only a range read from the selection says where the selection is; a clipboard capture's
    // (0, length) or a first occurrence would splice elsewhere.
    guard_.logApply(m, QStringLiteral("replaceSelectedTextInFull"), true);
    result = true;
  } else if (replaceSelectedText(text, context)) {
    guard_.logApply(m, QStringLiteral("replaceSelectedText"), true);
    result = true;
  }
  guard_.logApply(m, QStringLiteral("finish"), result);
  if (context) context->isCompleted = true;
  return result;
}

}  // namespace zq
