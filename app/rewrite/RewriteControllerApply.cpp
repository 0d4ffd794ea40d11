// The apply step of the rewrite controller: the write route per host and the records of a
// written rewrite.

#include "app/accessibility/AXManager.h"
#include "app/accessibility/TextWriter.h"
#include "app/accessibility/WrittenTextComparison.h"
#include "app/preferences/LocalRewriteStore.h"
#include "app/rewrite/RewriteController.h"
#include "app/rewrite/UndoManagerService.h"
#include "platform/ax/Attribute.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextMetrics.h"
#include "platform/x11/Workspace.h"

namespace zq {

namespace {

QString bit(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

QString strategyLabel(WriteStrategy strategy) {
  switch (strategy) {
    case WriteStrategy::automatic:
      return QString();
    case WriteStrategy::axSmart:
      return QStringLiteral("axSmart");
    case WriteStrategy::plainPaste:
      return QStringLiteral("plainPaste");
    case WriteStrategy::deleteThenPaste:
      return QStringLiteral("deleteThenPaste");
    case WriteStrategy::typeCharacters:
      return QStringLiteral("typeCharacters");
  }
  return QString();
}

// Where the pasted text begins, for the delete-then-paste's re-selection and its typing
// fallback: only a range read from the element's selection says so. Without one the paste goes
// over the host's own selection, and nothing is selected by offset (a clipboard capture's
// (0, length) is the start of the field, not the place of the text).
std::optional<int64_t> selectionStart(const CapturedText& captured) {
  if (!captured.rangeIsSelection) return std::nullopt;
  return captured.range.location;
}

// How the text was taken, as the apply's log lines say it.
QString originWord(const CapturedText& captured) {
  switch (captured.origin) {
    case CapturedText::Origin::accessibility:
      return QStringLiteral("accessibility");
    case CapturedText::Origin::hostSelection:
      return QStringLiteral("hostSelection");
    case CapturedText::Origin::clipboard:
      return QStringLiteral("clipboard");
  }
  return QString();
}

}  // namespace

static_assert(RewriteController::kApplyClipboardTail > TextWriter::kClipboardRestoreDelay);

void RewriteController::beginApply() { ++activeApplies_; }

void RewriteController::endApplyAfterClipboardRestore() {
  QPointer<RewriteController> self(this);
  services_.scheduler->after(kApplyClipboardTail, [self] {
    if (self && self->activeApplies_ > 0) --self->activeApplies_;
  });
}

std::optional<QString> RewriteController::selectionRefusal(const RewriteTarget& target, const CapturedText& captured) {
  if (captured.origin == CapturedText::Origin::accessibility) return capturedRangeRefusal(target.element, captured);
  // A copy (or the clipboard) says nothing of where its text sits in the element: the element's
  // selection was not trusted, or there was none. The element's own numbers, whatever they are
  // worth, still tell whether the person moved: unchanged, the host's selection (or caret) is the
  // one the text was taken from, and the route's paste or splice lands there.
  const SelectionSnapshot now = AXManager::selectionSnapshot(target.element);
  const SelectionSnapshot& then = target.selectionAtCapture;
  const QString origin = originWord(captured);
  if (!now.isReported() || !then.isReported()) {
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=apply-place origin=") + origin +
            QStringLiteral(" selection=unreported"));
    return unreportedPlaceRefusal(captured, origin);
  }
  const bool unchanged = now == then;
  logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=apply-place origin=") + origin + QStringLiteral(" selection=") +
          (unchanged ? QStringLiteral("unchanged") : QStringLiteral("changed")));
  if (!unchanged) return QStringLiteral("selectionChanged");
  return std::nullopt;
}

std::optional<QString> RewriteController::unreportedPlaceRefusal(const CapturedText& captured, const QString& origin) {
  // Text from the clipboard was never in the host: it goes at the caret, which such a host does
  // not report, and a copy there would answer about something else (some editors copy the
  // caret's whole line when nothing is selected).
  if (captured.origin == CapturedText::Origin::clipboard) return std::nullopt;
  // A person who clicked or typed in the document meanwhile left no selection (or another one)
  // where the paste would go: asked to copy, the host shows which. PRIMARY cannot tell: it keeps
  // the old text after the selection is cleared.
  const SelectionCopy copy = services_.copyHostSelection();
  const QString prefix = QStringLiteral("[ZQ-Mac][Rewrite] stage=apply-check origin=") + origin;
  switch (copy.outcome) {
    case SelectionCopy::Outcome::copied: {
      const bool same = WrittenTextComparison::same(copy.text, captured.selectedText);
      logLine(prefix + QStringLiteral(" copy=") + (same ? QStringLiteral("same") : QStringLiteral("other")));
      if (same) return std::nullopt;
      return QStringLiteral("selectionChanged");
    }
    case SelectionCopy::Outcome::nothingCopied:
      logLine(prefix + QStringLiteral(" copy=nothing"));
      return QStringLiteral("selectionChanged");
    case SelectionCopy::Outcome::notSent:
      logLine(prefix + QStringLiteral(" copy=notSent reason=") + SelectionCopy::describe(copy.notSent));
      // The write refuses a password field's surroundings itself, and a terminal takes what is
      // written at its prompt, wherever the person clicked.
      if (copy.notSent == SelectionCopy::NotSent::secureField || copy.notSent == SelectionCopy::NotSent::terminal) {
        return std::nullopt;
      }
      return QStringLiteral("selectionChanged");
  }
  return QStringLiteral("selectionChanged");
}

std::optional<QString> RewriteController::capturedRangeRefusal(const ax::ElementRef& element,
                                                               const CapturedText& captured) {
  const std::optional<QString> selected = AXManager::selectedText(element);
  const std::optional<QString> value = element->copyAttributeValue(ax::Attribute::Value).string();
  // An element that tells nothing of its text now leaves nothing to compare.
  if (!selected && !value) {
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=apply-place origin=accessibility selection=unreported"));
    return unreportedPlaceRefusal(captured, originWord(captured));
  }
  if (selected && WrittenTextComparison::same(*selected, captured.selectedText)) return std::nullopt;
  // The selection was cleared or moved while the rewrite was on its way. The captured place is
  // taken again only when it still holds the captured text; a write at the caret or over the
  // other selection would double the text or replace text the person did not choose.
  const ax::Range range = captured.range;
  const bool rangeHoldsText =
      captured.rangeIsSelection && value && range.location >= 0 && range.length >= 0 &&
      range.location + range.length <= value->size() &&
      WrittenTextComparison::same(value->mid(range.location, range.length), captured.selectedText);
  if (!rangeHoldsText) return QStringLiteral("selectionChanged");
  element->setAttributeValue(ax::Attribute::SelectedTextRange, range);
  const std::optional<QString> reselected = AXManager::selectedText(element);
  if (!reselected || !WrittenTextComparison::same(*reselected, captured.selectedText)) {
    return QStringLiteral("selectionChanged");
  }
  logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=apply-reselect location=%1 length=%2")
              .arg(range.location)
              .arg(range.length));
  return std::nullopt;
}

std::optional<QString> RewriteController::writePlaceRefusal(const RewriteTarget& target, const CapturedText& captured) {
  const std::optional<platform::RunningApplication> front = frontmost();
  // Keys, pastes and value writes go to whatever has the focus: never into another application,
  // another window of it, or another field of it.
  if (!front || front->processIdentifier != target.pid()) return QStringLiteral("targetNotFront");
  if (target.element) {
    if (!ax::platformEqual(services_.focusedElement(), target.element)) return QStringLiteral("focusChanged");
    return selectionRefusal(target, captured);
  }
  if (target.window && services_.workspace->activeWindow() != target.window) return QStringLiteral("windowChanged");
  // No element at all (a host off the accessibility bus) and text copied from its selection:
  // only the host itself can say whether that selection is still the captured text.
  if (captured.origin != CapturedText::Origin::hostSelection) return std::nullopt;
  logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=apply-place origin=") + originWord(captured) +
          QStringLiteral(" selection=noElement"));
  return unreportedPlaceRefusal(captured, originWord(captured));
}

RewriteController::ApplyResult RewriteController::applyToCapturedTarget(const RequestRef& request, const QString& text,
                                                                        const QString& entryPoint,
                                                                        const QStringList& writingTraits,
                                                                        bool isLiked) {
  if (request->target && request->target->pid() > 0) {
    if (const std::optional<QString> reason = writePlaceRefusal(*request->target, request->captured)) {
      logLine(QStringLiteral("[ZQ-Mac][Rewrite] stage=apply-refused reason=") + *reason);
      // Text taken from the clipboard had no selection to take again: what moved is the caret.
      const bool caretMoved =
          *reason == QLatin1String("selectionChanged") && request->captured.origin == CapturedText::Origin::clipboard;
      return {ApplyOutcome::refused, caretMoved ? QStringLiteral("caretMoved") : *reason};
    }
  }
  const bool written =
      applyRewrite(text, request->captured, request->captureSource, entryPoint, writingTraits, isLiked);
  return {written ? ApplyOutcome::written : ApplyOutcome::failed, QString()};
}

bool RewriteController::applyRewrite(const QString& text, const CapturedText& captured, const QString& captureSource,
                                     const QString& entryPoint, const QStringList& writingTraits, bool isLiked) {
  const QString prefix =
      QStringLiteral("[ZQ-Mac][Rewrite] capture=") + captureSource + QStringLiteral(" entry=") + entryPoint + ' ';
  logLine(prefix + QStringLiteral("stage=apply-start len=%1").arg(graphemeCount(text)));
  undoService_->pushReplaced(captured.selectedText);

  const std::optional<platform::RunningApplication> front = frontmost();
  std::optional<QString> targetName;
  std::optional<QString> targetBundleID;
  if (front && !front->localizedName.isEmpty()) {
    targetName = front->localizedName;
  } else if (lastTargetApp_ && !lastTargetApp_->localizedName.isEmpty()) {
    targetName = lastTargetApp_->localizedName;
  }
  if (front && !front->bundleIdentifier.isEmpty()) {
    targetBundleID = front->bundleIdentifier;
  } else if (lastTargetApp_ && !lastTargetApp_->bundleIdentifier.isEmpty()) {
    targetBundleID = lastTargetApp_->bundleIdentifier;
  }
  const QString frontBundleID = front ? front->bundleIdentifier : QString();
  const QString hostKey = services_.currentHostKey().value_or(frontBundleID);

  recordHostUsage(frontBundleID);
  if (hostKey != frontBundleID) recordHostUsage(hostKey);

  std::optional<WriteStrategy> strategy = services_.writeStrategy(hostKey);
  if (!strategy) strategy = services_.writeStrategy(frontBundleID);
  const bool success = strategy && *strategy != WriteStrategy::automatic
                           ? applyConfiguredRoute(*strategy, text, captured, hostKey, prefix)
                           : applyHostRoute(text, captured, hostKey, prefix);
  if (!success) {
    logLine(prefix + QStringLiteral("stage=apply-complete success=0"));
    return false;
  }

  services_.trackEvent(QStringLiteral("rewrite_apply_succeeded"),
                       {{QStringLiteral("entryPoint"), entryPoint}, {QStringLiteral("captureSource"), captureSource}},
                       targetBundleID, targetName);
  const std::optional<QString> hostAppId = resolveHostAppId(targetBundleID, hostKey, frontBundleID);
  if (!writingTraits.isEmpty()) services_.recordTraitUsage(writingTraits, hostAppId);
  const QString userId = services_.installId();
  // The store queues the insert itself, so it is on the store's queue before the refresh below
  // and an activity window that reloads through the same queue sees the row.
  if (LocalRewriteStore* store = services_.historyStore()) {
    store->logRewrite(hostAppId, userId, captured.selectedText, text, entryPoint, captureSource,
                      writingTraits.isEmpty() ? std::nullopt : std::optional<QStringList>(writingTraits), isLiked);
  }
  services_.notifications->post(kActivityWindowRefresh);
  services_.notifications->post(kPracticeApplyPerformed);
  logLine(prefix + QStringLiteral("stage=apply-complete success=1"));
  return true;
}

bool RewriteController::applyConfiguredRoute(WriteStrategy strategy, const QString& text, const CapturedText& captured,
                                             const QString& hostKey, const QString& prefix) {
  bool ok = false;
  switch (strategy) {
    case WriteStrategy::automatic:
      break;
    case WriteStrategy::axSmart:
      ok = services_.insertByAXSmart(text, captured);
      break;
    case WriteStrategy::plainPaste:
      ok = services_.insertByPlainPaste(text);
      break;
    case WriteStrategy::deleteThenPaste:
      ok = services_.insertByDeleteThenPaste(text, selectionStart(captured));
      break;
    case WriteStrategy::typeCharacters:
      ok = services_.insertByTyping(text);
      break;
  }
  logLine(prefix + QStringLiteral("route=configOverride strategy=") + strategyLabel(strategy) +
          QStringLiteral(" host=") + hostKey + QStringLiteral(" success=") + bit(ok));
  return ok;
}

bool RewriteController::applyHostRoute(const QString& text, const CapturedText& captured, const QString& hostKey,
                                       const QString& prefix) {
  const std::optional<bool> webLike = services_.isWebLikeHost();
  const QString classification = !webLike   ? QStringLiteral("ambiguous")
                                 : *webLike ? QStringLiteral("weblike")
                                            : QStringLiteral("native");
  logLine(prefix + QStringLiteral("classification=") + classification + QStringLiteral(" host=") + hostKey);
  if (webLike) {
    if (*webLike) {
      const bool ok = services_.insertByPlainPaste(text);
      logLine(prefix + QStringLiteral("route=webLike strategy=plainPaste host=") + hostKey +
              QStringLiteral(" success=") + bit(ok));
      return ok;
    }
    logLine(prefix + QStringLiteral("route=nativeText stage=axChain-start"));
    if (applyViaNativeTextChain(text, captured, prefix)) {
      logLine(prefix + QStringLiteral("route=nativeText stage=axChain-success"));
      return true;
    }
    logLine(prefix + QStringLiteral("route=nativeText stage=fallback-deleteThenPaste"));
    const bool ok = services_.insertByDeleteThenPaste(text, selectionStart(captured));
    logLine(prefix + QStringLiteral("route=nativeText stage=fallback-deleteThenPaste success=") + bit(ok));
    return ok;
  }
  const bool ok = services_.insertByPlainPaste(text);
  logLine(prefix + QStringLiteral("route=ambiguous strategy=plainPaste host=") + hostKey + QStringLiteral(" success=") +
          bit(ok));
  return ok;
}

bool RewriteController::applyViaNativeTextChain(const QString& text, const CapturedText& captured,
                                                const QString& prefix) {
  bool ok = services_.replaceSelectedTextSmart(text);
  logLine(prefix + QStringLiteral("route=nativeText stage=replaceSelectedTextSmart success=") + bit(ok));
  if (ok) return true;
  // Only a range read from the selection says where the selection is; a clipboard capture's
  // (0, length) would splice elsewhere.
  ok = captured.rangeIsSelection &&
       services_.replaceSelectedTextInFull(captured.range.location, captured.range.length, text, captured.selectedText);
  logLine(prefix + QStringLiteral("route=nativeText stage=replaceSelectedTextInFull success=") + bit(ok));
  if (ok) return true;
  ok = services_.replaceSelectedText(text);
  logLine(prefix + QStringLiteral("route=nativeText stage=replaceSelectedText success=") + bit(ok));
  return ok;
}

std::optional<QString> RewriteController::resolveHostAppId(const std::optional<QString>& targetBundleID,
                                                           const QString& hostKey, const QString& frontBundleID) const {
  const std::optional<QString> candidates[] = {targetBundleID, hostKey, frontBundleID};
  for (const std::optional<QString>& candidate : candidates) {
    if (candidate && !candidate->isEmpty() && *candidate != services_.mainBundleIdentifier) return candidate;
  }
  return targetBundleID;
}

}  // namespace zq
