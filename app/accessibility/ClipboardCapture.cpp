#include "app/accessibility/ClipboardCapture.h"

#include <QTextBoundaryFinder>
#include <cstdio>
#include <cstdlib>

#include "app/accessibility/AXManager.h"
#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/KeyboardInput.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/TextMetrics.h"
#include "platform/x11/Workspace.h"

namespace zq {

namespace {

using Key = platform::KeyboardSynth::Key;
using Flag = platform::KeyboardSynth::Flag;

ClipboardCapture* sharedCapture = nullptr;

QString contextPrefix(const CaptureActivationContextRef& context) {
  return QStringLiteral("[ZQ-Mac][Capture] context=") + context->idString();
}

}  // namespace

ClipboardCapture::ClipboardCapture(AccessibilityService& service, KeyboardInput& keyboard,
                                   platform::Pasteboard& pasteboard)
    : service_(service), keyboard_(keyboard), pasteboard_(pasteboard), scheduler_(service.scheduler()) {}

ClipboardCapture::~ClipboardCapture() { stopWatchingForLateCopy(); }

void ClipboardCapture::stopWatchingForLateCopy() {
  if (lateCopyWatch_) lateCopyWatch_->cancel();
  lateCopyWatch_.reset();
}

void ClipboardCapture::watchForLateCopy(const platform::Pasteboard::Contents& saved, int64_t changeCount,
                                        std::optional<int64_t> host) {
  stopWatchingForLateCopy();
  const platform::Millis until = scheduler_.now() + kLateCopyWatch;
  auto item = std::make_shared<platform::WorkItemRef>();
  *item = scheduler_.every(kCopyPollStep, [this, saved, changeCount, until, item, host] {
    if (pasteboard_.changeCount() != changeCount) {
      if (host && pasteboard_.clipboardOwnerProcess() == host) {
        pasteboard_.setContents(saved);
        logLine("[ZQ-Mac][Clipboard] late copy arrived after the capture gave up; clipboard restored");
      } else {
        logLine("[ZQ-Mac][Clipboard] clipboard changed by another owner; late-copy watch ended");
      }
    } else if (scheduler_.now() < until) {
      return;
    }
    (*item)->cancel();
    if (lateCopyWatch_ == *item) lateCopyWatch_.reset();
  });
  lateCopyWatch_ = *item;
}

ClipboardCapture& ClipboardCapture::shared() {
  if (!sharedCapture) {
    std::fputs("ClipboardCapture::shared() used before the composition root installed one\n", stderr);
    std::abort();
  }
  return *sharedCapture;
}

void ClipboardCapture::setShared(ClipboardCapture* capture) { sharedCapture = capture; }

bool ClipboardCapture::refusesSecureFocus() {
  // The copy keystroke goes to whatever has the focus; a password field must never be asked,
  // neither when it has the focus itself nor when it sits in a focused row or frame.
  return logSecureFieldRefusal(service_.secureFieldAtFocus(AXManager::focusedElement(service_.system())));
}

bool ClipboardCapture::logSecureFieldRefusal(AccessibilityService::SecureField where) {
  switch (where) {
    case AccessibilityService::SecureField::none:
      return false;
    case AccessibilityService::SecureField::focused:
      logLine(kSecureFieldFocusedLine);
      return true;
    case AccessibilityService::SecureField::nearFocus:
      logLine(kSecureFieldResolvedLine);
      return true;
  }
  return true;
}

std::optional<QString> ClipboardCapture::frontmostPrimaryText(QString* whyNot) {
  const auto front = service_.workspace().frontmostApplication();
  const auto owner = pasteboard_.primaryOwnerProcess();
  if (!front || !owner || *owner != front->processIdentifier) {
    if (whyNot) *whyNot = QStringLiteral("notOwnedByFrontmost");
    return std::nullopt;
  }
  std::optional<QString> text = pasteboard_.primaryString();
  if (!text || text->isEmpty()) {
    if (whyNot) *whyNot = QStringLiteral("noText");
    return std::nullopt;
  }
  return text;
}

std::optional<CapturedText> ClipboardCapture::readFrontmostPrimary() {
  QString whyNot;
  const std::optional<QString> text = frontmostPrimaryText(&whyNot);
  if (!text) {
    logLine(QStringLiteral("[ZQ-Mac][Capture] stage=primary-unavailable reason=") + whyNot);
    return std::nullopt;
  }
  logLine(QStringLiteral("[ZQ-Mac][Capture] stage=primary-read len=%1").arg(graphemeCount(*text)));
  return CapturedText::selectionOnly(*text, CapturedText::Origin::hostSelection);
}

std::optional<CapturedText> ClipboardCapture::clipboardCopyWorkflow(bool focusChecked) {
  if (!focusChecked && refusesSecureFocus()) return std::nullopt;
  // These terminals take the copy chord as ^C, which would interrupt the program in them; what
  // the person selected there is in PRIMARY already.
  if (keyboard_.synth().frontChords() == platform::KeyboardSynth::FrontChords::terminalWithoutCopy)
    return readFrontmostPrimary();
  const KeyboardInput::Session session(keyboard_, this);
  if (!session.held()) {
    // A write is sending keys and owns the clipboard for the moment: a copy now would take its
    // text for the person's.
    logLine("[ZQ-Mac][Capture] stage=fallback-clipboard-workflow refused reason=keyboardBusy");
    return std::nullopt;
  }
  logLine("[ZQ-Mac][Capture] stage=fallback-clipboard-workflow start");
  const std::optional<QString> copied = copyWithKeyboardHeld();
  if (!copied || copied->isEmpty()) return std::nullopt;
  // The copied text is the person's: its length goes to the log, never the text.
  const qsizetype length = graphemeCount(*copied);
  logLine(QStringLiteral("[ZQ-Mac][Clipboard] %1 chars").arg(length));
  logLine(QStringLiteral("[ZQ-Mac][Capture] stage=fallback-clipboard-workflow finish len=%1").arg(length));
  return CapturedText::selectionOnly(*copied, CapturedText::Origin::hostSelection);
}

std::optional<QString> ClipboardCapture::copyWithKeyboardHeld() {
  // A late copy of an earlier capture may still come: this capture watches for it now.
  const bool tookOverWatch = lateCopyWatch_ != nullptr;
  stopWatchingForLateCopy();
  scheduler_.spinFor(kInitialSpin);

  // Everything the person had on the clipboard, not only its text: an image or rich text
  // survives the capture.
  const platform::Pasteboard::Contents saved = pasteboard_.contents();
  const int64_t changeCount = pasteboard_.changeCount();

  // The application asked to copy: only a late copy of its own is undone.
  const std::optional<platform::RunningApplication> front = service_.workspace().frontmostApplication();
  const std::optional<int64_t> host = front ? std::optional<int64_t>(front->processIdentifier) : std::nullopt;
  keyboard_.postKey(Key::C, Flag::Command);

  std::optional<QString> copied;
  const platform::Millis deadline = scheduler_.now() + kCopyTimeout;
  while (scheduler_.now() < deadline) {
    scheduler_.spinFor(kCopyPollStep);
    if (pasteboard_.changeCount() != changeCount) {
      copied = pasteboard_.string();
      break;
    }
  }

  const bool changed = pasteboard_.changeCount() != changeCount;
  if (changed) pasteboard_.setContents(saved);
  if (!changed || tookOverWatch) watchForLateCopy(saved, pasteboard_.changeCount(), host);

  return copied;
}

SelectionCopy ClipboardCapture::copyCurrentSelection() {
  if (refusesSecureFocus()) return SelectionCopy::refused(SelectionCopy::NotSent::secureField);
  if (keyboard_.synth().frontChords() != platform::KeyboardSynth::FrontChords::editor) {
    return SelectionCopy::refused(SelectionCopy::NotSent::terminal);
  }
  const KeyboardInput::Session session(keyboard_, this);
  if (!session.held()) return SelectionCopy::refused(SelectionCopy::NotSent::keyboardBusy);
  std::optional<QString> copied = copyWithKeyboardHeld();
  if (!copied || copied->isEmpty()) return SelectionCopy::nothing();
  return SelectionCopy::copied(std::move(*copied));
}

std::optional<CapturedText> ClipboardCapture::captureViaClipboardFallback(const CaptureActivationContextRef& context,
                                                                          bool focusChecked) {
  if (!focusChecked && refusesSecureFocus()) return std::nullopt;
  if (context->clipboardFallbackIssued) {
    logLine(contextPrefix(context) + QStringLiteral(" stage=fallback-reuse"));
    return context->clipboardFallbackResult;
  }
  context->clipboardFallbackIssued = true;
  context->fallbackTimestamp = scheduler_.wallNow();
  logLine(contextPrefix(context) + QStringLiteral(" stage=fallback-start classification=") +
          context->classification.logDescription());

  std::optional<CapturedText> result = clipboardCopyWorkflow(true);

  logLine(contextPrefix(context) +
          QStringLiteral(" stage=fallback-result len=%1").arg(result ? graphemeCount(result->selectedText) : 0));
  context->clipboardFallbackResult = result;
  logClipboardFallbackOnce(context, result.has_value());
  showHostileHintOnce(context);
  return result;
}

void ClipboardCapture::logClipboardFallbackOnce(const CaptureActivationContextRef& context, bool gotText) {
  if (context->fallbackLogIssued) return;
  context->fallbackLogIssued = true;
  logLine(QStringLiteral("[ZQ-Mac][Capture] fallback=clipboard host=") +
          context->bundleIdentifier.value_or(QStringLiteral("unknown")) + QStringLiteral(" name=\"") +
          context->appName.value_or(QStringLiteral("Unknown")) + QStringLiteral("\" classification=") +
          context->classification.logDescription() + QStringLiteral(" result=") +
          (gotText ? QStringLiteral("success") : QStringLiteral("empty")));
}

void ClipboardCapture::showHostileHintOnce(const CaptureActivationContextRef& context) {
  if (context->fallbackHintShown || !context->classification.isHostile()) return;
  context->fallbackHintShown = true;
  AccessibilityService* service = &service_;
  const HostileHostGuidance guidance = *context->classification.guidance();
  scheduler_.async([service, guidance] { service->showHostileHostGuidance(guidance); });
}

std::optional<CapturedText> ClipboardCapture::captureSelectionByClipboard() {
  CaptureActivationContextRef context = service_.currentCaptureContext();
  const bool reuse = context != nullptr;
  if (!reuse) context = service_.beginCaptureContext();
  logLine(contextPrefix(context) + QStringLiteral(" stage=clipboardExplicit-start reuseContext=") +
          (reuse ? QStringLiteral("1") : QStringLiteral("0")));
  std::optional<CapturedText> result = captureViaClipboardFallback(context);
  service_.endClipboardCaptureContext(!reuse, context->idString());
  return result;
}

std::optional<CapturedText> ClipboardCapture::readExistingClipboard() {
  const std::optional<QString> text = pasteboard_.string();
  if (!text || text->isEmpty()) return std::nullopt;
  logLine(QStringLiteral("[ZQ-Mac][Clipboard] read-existing len=%1").arg(graphemeCount(*text)));
  return CapturedText::selectionOnly(*text, CapturedText::Origin::clipboard);
}

}  // namespace zq
