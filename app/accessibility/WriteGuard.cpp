/*
 * Guards the follow-up steps of a write into the front application and owns the clipboard probes
 * those steps need. shouldContinueRestoration is the gate: it checks that the same process and
 * focused text element are still in front, and optionally that something is selected. On the first
 * mismatch it marks the shared restoration context cancelled, so every later step of that write
 * stops too. Selection restore tries an accessibility range first and falls back to keyboard
 * re-selection, with beginRestorationAttempt letting only one restore run per context. Copy probes
 * post the copy chord and poll the pasteboard change count, recording the copy's host and whether
 * it went unanswered. watchForLateCopy puts the person's clipboard back if that host's copy lands
 * afterwards.
 */
#include "app/accessibility/WriteGuard.h"

#include <cstdio>
#include <cstdlib>

#include "app/accessibility/AXManager.h"
#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/KeyboardInput.h"
#include "app/accessibility/WrittenTextComparison.h"
#include "app/accessibility/WrittenTextHighlighter.h"
#include "platform/ax/Attribute.h"
#include "platform/ax/System.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Scheduler.h"
#include "platform/x11/Workspace.h"

namespace zq {

namespace {

using Key = platform::KeyboardSynth::Key;
using Flag = platform::KeyboardSynth::Flag;

// What shared() hands out; null until setShared installs an instance, and setShared(nullptr) makes
// shared() abort again.
WriteGuard* sharedGuard = nullptr;

QString methodPrefix(const QString& method) { return QStringLiteral("[ZQ-Mac][Apply] method=") + method; }

}  // namespace

WriteGuard::WriteGuard(AccessibilityService& service, KeyboardInput& keyboard, platform::Pasteboard& pasteboard,
                       WrittenTextHighlighter& highlighter)
    : service_(service), keyboard_(keyboard), pasteboard_(pasteboard), highlighter_(highlighter) {}

// The repeating check scheduled by watchForLateCopy captures this, so it is cancelled before the
// guard goes away.
WriteGuard::~WriteGuard() {
  if (lateCopyWatch_) lateCopyWatch_->cancel();
}

// Aborts with a message on stderr rather than returning a null reference.
WriteGuard& WriteGuard::shared() {
  if (!sharedGuard) {
    std::fputs("WriteGuard::shared() used before the composition root installed one\n", stderr);
    std::abort();
  }
  return *sharedGuard;
}

void WriteGuard::setShared(WriteGuard* guard) { sharedGuard = guard; }

platform::KeyboardSynth::FrontChords WriteGuard::frontChords() { return keyboard_.synth().frontChords(); }

// An empty bundle identifier is logged as "unknown" too, the same as no front application.
QString WriteGuard::frontmostBundleIdOrUnknown() {
  const auto front = service_.workspace().frontmostApplication();
  if (!front || front->bundleIdentifier.isEmpty()) return QStringLiteral("unknown");
  return front->bundleIdentifier;
}

// Falls back to the raw focused element when no text element resolves under it; null only when
// nothing is focused.
ax::ElementRef WriteGuard::focusedTextElement() {
  const ax::ElementRef focused = AXManager::focusedElement(service_.system());
  if (!focused) return nullptr;
  const ax::ElementRef resolved = service_.resolveTextElement(focused, AccessibilityService::kResolveDepth);
  return resolved ? resolved : focused;
}

// Any secure-field kind other than none counts as secure.
bool WriteGuard::isSecureTextFieldFocused() {
  return service_.secureFieldAtFocus(AXManager::focusedElement(service_.system())) !=
         AccessibilityService::SecureField::none;
}

// With no front app, method "paste", stage "done", success false and no detail, this logs
// "[ZQ-Mac][Apply] host=unknown method=paste stage=done success=0".
void WriteGuard::logApply(const QString& method, const QString& stage, std::optional<bool> success,
                          const QString& detail) {
  QString line = QStringLiteral("[ZQ-Mac][Apply] host=") + frontmostBundleIdOrUnknown() + QStringLiteral(" method=") +
                 method + QStringLiteral(" stage=") + stage;
  if (success) line += *success ? QStringLiteral(" success=1") : QStringLiteral(" success=0");
  if (!detail.isEmpty()) line += QLatin1Char(' ') + detail;
  logLine(line);
}

// Null when there is no front application or no focused element; a null context makes every guard
// check pass, so such a write runs unguarded.
ApplyRestorationContextRef WriteGuard::makeApplyRestorationContext(const QString& method) {
  const auto front = service_.workspace().frontmostApplication();
  if (!front) return nullptr;
  ax::ElementRef element = focusedTextElement();
  if (!element) return nullptr;
  auto context = std::make_shared<ApplyRestorationContext>();
  context->method = method;
  context->targetPid = front->processIdentifier;
  if (!front->bundleIdentifier.isEmpty()) context->targetBundleId = front->bundleIdentifier;
  context->focusedElement = std::move(element);
  return context;
}

// A null context always continues. The checks run in order (host process, focus present, same
// element, then the selection only when asked), and the first failure names the reason.
bool WriteGuard::shouldContinueRestoration(const ApplyRestorationContextRef& context, const QString& method,
                                           const QString& stage, bool requireSelection) {
  if (!context) return true;
  if (context->isCancelled || context->isCompleted) return false;
  QString reason;
  const auto front = service_.workspace().frontmostApplication();
  if (!front || front->processIdentifier != context->targetPid) {
    reason = QStringLiteral("host_changed");
  } else if (const ax::ElementRef element = focusedTextElement(); !element) {
    reason = QStringLiteral("focus_missing");
  } else if (!ax::platformEqual(element, context->focusedElement)) {
    reason = QStringLiteral("focus_changed");
  } else if (requireSelection && !hasAXSelection()) {
    reason = QStringLiteral("selection_cleared");
  }
  if (reason.isEmpty()) return true;
  // Cancellation is sticky: later calls on this context return false at the isCancelled test
  // without logging again.
  context->isCancelled = true;
  logLine(methodPrefix(method) + QStringLiteral(" stage=") + stage + QStringLiteral(" reason=") + reason +
          QStringLiteral(" target=") + context->targetBundleId.value_or(QStringLiteral("unknown")));
  return false;
}

// Only the first call per context answers true, so a write restores its selection at most once; a
// null context always answers true.
bool WriteGuard::beginRestorationAttempt(const ApplyRestorationContextRef& context, const QString& method,
                                         const QString& strategy) {
  if (!context) return true;
  if (!context->didAttemptRestoration) {
    context->didAttemptRestoration = true;
    logLine(methodPrefix(method) + QStringLiteral(" stage=restore-attempted restore_attempted=1 strategy=") + strategy);
    return true;
  }
  logLine(methodPrefix(method) + QStringLiteral(" stage=restore-skipped reason=already_attempted strategy=") +
          strategy);
  return false;
}

WriteGuard::RestoreOutcome WriteGuard::restoreSelection(const QString& text, int64_t location, bool keyboardOnly,
                                                        const ax::ElementRef& element,
                                                        const ApplyRestorationContextRef& context,
                                                        const QString& method, std::optional<int64_t> writtenLength) {
  if (!beginRestorationAttempt(context, method, keyboardOnly ? QStringLiteral("keyboard") : QStringLiteral("ax")))
    return {};
  // Shift+Left in a terminal edits its command line.
  if (terminalInFront()) return {};
  // The keyboard re-selection asks the guard before its steps without requiring a selection; an
  // aborted run is logged with the strategy and yields the default outcome.
  auto keyboardRestore = [&](const QString& stage, const QString& abortStrategy) -> RestoreOutcome {
    const auto outcome =
        keyboard_.reselectByKeyboard(text, [&] { return shouldContinueRestoration(context, method, stage, false); });
    if (outcome == KeyboardInput::ReselectOutcome::aborted) {
      logLine(methodPrefix(method) + QStringLiteral(" stage=restore-abort strategy=") + abortStrategy);
      return {};
    }
    return {true, std::nullopt};
  };
  if (keyboardOnly) return keyboardRestore(QStringLiteral("keyboard-restore"), QStringLiteral("keyboard"));

  // The length defaults to the text's UTF-16 length: location 10 with "hello" selects {10, 5}.
  const ax::Range range{location, writtenLength.value_or(text.size())};
  ax::ElementRef target = element ? element : focusedTextElement();
  // A failed set is logged and falls through to the keyboard. When the post-check fails instead,
  // the context is already cancelled, so the keyboard fallback's check answers false too.
  if (target && shouldContinueRestoration(context, method, QStringLiteral("ax-restore-pre"), false)) {
    const ax::Error error = target->setAttributeValue(ax::Attribute::SelectedTextRange, range);
    if (error != ax::Error::Success) {
      logLine(methodPrefix(method) + QStringLiteral(" stage=ax-restore failed code=%1").arg(ax::code(error)));
    } else if (shouldContinueRestoration(context, method, QStringLiteral("ax-restore-post"), false)) {
      return {true, range};
    }
  }
  logLine(methodPrefix(method) + QStringLiteral(" stage=restore-fallback strategy=ax_to_keyboard"));
  return keyboardRestore(QStringLiteral("keyboard-restore-fallback"), QStringLiteral("ax_to_keyboard"));
}

// The terminal test comes first here, so unlike restoreSelection a terminal leaves the restore
// attempt unused.
void WriteGuard::reselectWrittenText(const QString& text, const ApplyRestorationContextRef& context,
                                     const QString& method) {
  if (terminalInFront()) return;
  if (!beginRestorationAttempt(context, method, QStringLiteral("keyboard"))) return;
  const auto outcome = keyboard_.reselectByKeyboard(
      text, [&] { return shouldContinueRestoration(context, method, QStringLiteral("keyboard-restore"), false); });
  if (outcome == KeyboardInput::ReselectOutcome::aborted)
    logLine(methodPrefix(method) + QStringLiteral(" stage=restore-abort strategy=keyboard"));
}

// A readable range decides alone: a zero-length range answers false without reading the selected
// text.
bool WriteGuard::hasAXSelection() {
  const ax::ElementRef focused = AXManager::focusedElement(service_.system());
  if (!focused) return false;
  if (const auto range = AXManager::selectedRange(focused)) return range->length > 0;
  const auto text = AXManager::selectedText(focused);
  return text && !text->isEmpty();
}

// baseline is in/out. It ends as the change count after any restore, so the caller's later
// comparisons ignore this probe's own clipboard traffic. saved is the person's clipboard when the
// caller already holds it.
WriteGuard::SelectionSeen WriteGuard::detectSelection(int64_t& baseline, const platform::Pasteboard::Contents* saved) {
  if (hasAXSelection()) return SelectionSeen::byAccessibility;
  // These terminals take the copy chord as ^C; and no caller deletes in a terminal anyway.
  if (terminalInFront()) return SelectionSeen::none;
  // Read only when the caller passed nothing saved.
  const platform::Pasteboard::Contents own = saved ? platform::Pasteboard::Contents{} : pasteboard_.contents();
  const platform::Pasteboard::Contents& person = saved ? *saved : own;
  noteCopyHost();
  keyboard_.postKey(Key::C, Flag::Command);
  platform::Scheduler& scheduler = service_.scheduler();
  std::optional<QString> copied;
  // Polls every kCopyPollStep until kProbeTimeout passes or the change count moves.
  const platform::Millis deadline = scheduler.now() + kProbeTimeout;
  while (scheduler.now() < deadline) {
    scheduler.spinFor(kCopyPollStep);
    if (pasteboard_.changeCount() != baseline) {
      copied = pasteboard_.string();
      break;
    }
  }
  // Marked unanswered only when the clipboard never changed at all.
  if (!copied && pasteboard_.changeCount() == baseline) copyUnanswered_ = true;
  // A clipboard the copy never touched stays exactly as the person left it.
  if (pasteboard_.changeCount() != baseline) pasteboard_.setContents(person);
  baseline = pasteboard_.changeCount();
  // An empty copy counts as no selection.
  return copied && !copied->isEmpty() ? SelectionSeen::byCopyOnly : SelectionSeen::none;
}

// A selection is required at the start and on every poll, and the timeout is never shorter than
// kMinVerifyTimeout.
WriteGuard::Verification WriteGuard::verifyByCopy(const QString& expected, const ApplyRestorationContextRef& context,
                                                  const QString& method, std::chrono::milliseconds timeout) {
  if (!shouldContinueRestoration(context, method, QStringLiteral("verify-start"), true)) return Verification::refused;
  const int64_t baseline = pasteboard_.changeCount();
  noteCopyHost();
  keyboard_.postKey(Key::C, Flag::Command);
  platform::Scheduler& scheduler = service_.scheduler();
  const platform::Millis deadline = scheduler.now() + std::max(timeout, kMinVerifyTimeout);
  while (true) {
    if (scheduler.now() >= deadline) {
      copyUnanswered_ = true;
      return Verification::notVerified;
    }
    if (!shouldContinueRestoration(context, method, QStringLiteral("verify-poll"), true)) {
      // The chord was already posted, so a refusal also leaves the copy unanswered.
      copyUnanswered_ = true;
      return Verification::refused;
    }
    scheduler.spinFor(kCopyPollStep);
    if (pasteboard_.changeCount() != baseline) break;
  }
  const std::optional<QString> copied = pasteboard_.string();
  if (!copied) return Verification::notVerified;
  // Trailing line breaks are ignored on both sides: a copied "hi\r\n" matches an expected "hi".
  return WrittenTextComparison::same(trimTrailingNewlines(*copied), trimTrailingNewlines(expected))
             ? Verification::verified
             : Verification::notVerified;
}

// The process the copy chord goes to; watchForLateCopy restores only clipboard changes owned by
// it.
void WriteGuard::noteCopyHost() {
  const std::optional<platform::RunningApplication> front = service_.workspace().frontmostApplication();
  copyHost_ = front ? std::optional<int64_t>(front->processIdentifier) : std::nullopt;
}

void WriteGuard::stopWatchingForLateCopy() {
  if (lateCopyWatch_) lateCopyWatch_->cancel();
  lateCopyWatch_.reset();
}

// Our own clipboard write ends any late-copy watch, so it is not mistaken for a late copy and
// overwritten.
void WriteGuard::noteOwnClipboardWrite() {
  stopWatchingForLateCopy();
  if (clipboardWriteListener_) clipboardWriteListener_();
}

// Each tick compares against the count taken here. A change owned by the copy host restores saved,
// a change by anyone else is left alone, and either ends the watch. No change keeps polling until
// kLateCopyWatch runs out.
void WriteGuard::watchForLateCopy(const platform::Pasteboard::Contents& saved) {
  if (lateCopyWatch_) lateCopyWatch_->cancel();
  platform::Scheduler& scheduler = service_.scheduler();
  const platform::Millis until = scheduler.now() + kLateCopyWatch;
  // Shared so the closure can cancel its own work item.
  auto item = std::make_shared<platform::WorkItemRef>();
  const int64_t count = pasteboard_.changeCount();
  const std::optional<int64_t> host = copyHost_;
  *item = scheduler.every(kCopyPollStep, [this, saved, count, until, item, host, &scheduler] {
    if (pasteboard_.changeCount() != count) {
      if (host && pasteboard_.clipboardOwnerProcess() == host) {
        pasteboard_.setContents(saved);
        logLine("[ZQ-Mac][Apply] late copy arrived after the write; clipboard restored");
      } else {
        logLine("[ZQ-Mac][Apply] clipboard changed by another owner; late-copy watch ended");
      }
    } else if (scheduler.now() < until) {
      return;
    }
    (*item)->cancel();
    // A newer watch may already have replaced this one and must stay.
    if (lateCopyWatch_ == *item) lateCopyWatch_.reset();
  });
  lateCopyWatch_ = *item;
}

// "a\r\n\n" loses the lone "\n" first, then the "\r\n", leaving "a"; a lone "\r" is chopped alone.
QString WriteGuard::trimTrailingNewlines(QString text) {
  while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
    text.chop(text.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
  }
  return text;
}

// The guard is checked once before highlighting, and the highlighter gets a check under the stage
// name plus "-retry" for its later attempts.
void WriteGuard::highlightWrittenText(const ApplyRestorationContextRef& context, const QString& method,
                                      const QString& stage, const ax::ElementRef& element,
                                      std::optional<ax::Range> range, bool requireSelection) {
  if (!shouldContinueRestoration(context, method, stage, requireSelection)) return;
  const QString retryStage = stage + QStringLiteral("-retry");
  highlighter_.highlight(element, range, kHighlightSeconds, [this, context, method, retryStage, requireSelection] {
    return shouldContinueRestoration(context, method, retryStage, requireSelection);
  });
}

}  // namespace zq
