// The review window's side of the rewrite controller: presentations, the suggestion fetch and
// its outcome, refreshes, and the callbacks the review and suggestions windows call.

#include "app/rewrite/AISuggestionsProvider.h"
#include "app/rewrite/OverlayEngine.h"
#include "app/rewrite/RewriteController.h"
#include "platform/foundation/LogLine.h"
#include "platform/x11/Workspace.h"

namespace zq {

namespace {

// Flags appear in the log lines as "1" or "0".
QString bit(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// Every log line in this file starts with this tag and the request's capture source, so the lines
// of one capture path can be grepped together.
QString prefix(const QString& captureSource) { return QStringLiteral("[ZQ-Mac][Rewrite] capture=") + captureSource; }

// Empty strings become absent values, so a fetch never receives an empty host id or name. For
// example, an application with no bundle identifier sends no hostAppId at all.
std::optional<QString> nonEmpty(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

// ---- Presentation ----

void RewriteController::presentOverlay(const RequestRef& request, Presentation presentation) {
  // Each showing of the overlay for a request draws its own sequence number. The number goes into
  // the update and into both log lines, so a "present" line can be paired with its "presented"
  // line.
  const int sequence = nextOverlaySequence(request->id);
  const QString p = prefix(request->captureSource);
  // Which line is logged depends on whether a target application has been remembered.
  logLine(p + (lastTargetApp_ ? QStringLiteral(" entry=auto overlay=show-preserveCurrentSpace")
                              : QStringLiteral(" entry=auto overlay=show-noTargetDelay")));
  logLine(p + QStringLiteral(" entry=auto overlay=present frontBefore=") + frontBundleText("(nil)") +
          QStringLiteral(" request=%1 phase=").arg(request->id) + presentation.phase +
          QStringLiteral(" seq=%1 loading=").arg(sequence) + bit(presentation.isContentLoading));
  // Plain fields are copied and the three callbacks are moved. After this, presentation's
  // callbacks are empty, but presentation.phase is still intact for the log line after the show.
  OverlayEngine::DiffOverlayUpdate update;
  update.original = presentation.original;
  update.rewritten = presentation.rewritten;
  update.title = request->title;
  update.statusMessage = presentation.statusMessage;
  update.isRetryableStatus = presentation.isRetryableStatus;
  update.statusKind = presentation.statusKind;
  update.requestId = request->id;
  update.phase = presentation.phase;
  update.sequence = sequence;
  update.isContentLoading = presentation.isContentLoading;
  update.onApply = std::move(presentation.onApply);
  update.onClose = std::move(presentation.onClose);
  update.onRefresh = std::move(presentation.onRefresh);
  services_.overlay->showDiffOverlay(std::move(update));
  logLine(p + QStringLiteral(" entry=auto overlay=presented frontAfter=") + frontBundleText("(nil)") +
          QStringLiteral(" request=%1 phase=").arg(request->id) + presentation.phase +
          QStringLiteral(" seq=%1").arg(sequence));
}

// A finalized request already has its answer, status or suggestions window on screen, so a late
// loading window must not replace it. For example, a refresh queues its loading window, the fetch
// answers first, and handleSuggestions marks the id finalized; the queued loading is then skipped
// here.
void RewriteController::presentLoadingOverlay(const RequestRef& request, std::function<void()> onClose) {
  if (finalizedRewriteRequestIds_.count(request->id)) {
    logLine(prefix(request->captureSource) +
            QStringLiteral(" request=%1 phase=loading overlay=skip-loading-finalized").arg(request->id));
    return;
  }
  // The loading window shows the captured text on both sides, so there is no diff. Apply and
  // refresh do nothing while it loads; only close has an effect.
  Presentation loading;
  loading.original = request->captured.selectedText;
  loading.rewritten = request->captured.selectedText;
  loading.phase = QStringLiteral("loading");
  loading.isContentLoading = true;
  loading.onApply = [](const QString&, bool, DiffOverlayViewModel::ApplyCompletion) {};
  loading.onClose = std::move(onClose);
  loading.onRefresh = [] {};
  presentOverlay(request, std::move(loading));
}

void RewriteController::cancelRequest(int requestId) {
  // A window of an earlier request ends nothing of the one now running.
  if (requestId != currentRequestId_) return;
  // Cancelled makes isCurrentRequest false, so a fetch still running drops its answer. Finalized
  // makes any queued loading window skip itself.
  cancelledRewriteRequestIds_.insert(requestId);
  finalizedRewriteRequestIds_.insert(requestId);
  // The cycle is ended only while a rewrite runs, so closing a window after the cycle has already
  // ended does not end it again.
  if (isRewriteInProgress_) endCycleNow();
}

// A request counts as current only while it is the running id and has not been cancelled. An id
// from an earlier cycle, or a cancelled one, fails the check.
bool RewriteController::isCurrentRequest(int requestId) const {
  return requestId == currentRequestId_ && !cancelledRewriteRequestIds_.count(requestId);
}

// ---- Fetch and outcome ----

QCoro::Task<void> RewriteController::runSuggestionFetch(QPointer<RewriteController> self, RequestRef request,
                                                        std::optional<QString> hostAppId,
                                                        std::optional<QString> hostAppName) {
  AISuggestionsProvider& provider = self->services_.provider();
  SuggestionFetchResult result = co_await provider.fetchSuggestions(request->captured, hostAppId, hostAppName);
  // During the await the controller may have been destroyed, or the request replaced or cancelled.
  // Both cases are checked before anything is handled.
  if (!self) co_return;
  if (!self->isCurrentRequest(request->id)) {
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] request=%1 cancelled, ignoring suggestions").arg(request->id));
    co_return;
  }
  // A first fetch follows the request's own auto-replace setting and does not force review.
  self->handleSuggestions(std::move(result), request, request->autoReplace, false);
}

QCoro::Task<void> RewriteController::runRefreshFetch(QPointer<RewriteController> self, RequestRef request,
                                                     std::optional<QString> hostAppId,
                                                     std::optional<QString> hostAppName) {
  AISuggestionsProvider& provider = self->services_.provider();
  SuggestionFetchResult result = co_await provider.fetchSuggestions(request->captured, hostAppId, hostAppName);
  if (!self) co_return;
  if (!self->isCurrentRequest(request->id)) {
    logLine(QStringLiteral("[ZQ-Mac][Rewrite] request=%1 cancelled, ignoring refresh suggestions").arg(request->id));
    co_return;
  }
  // A refresh never auto-applies: autoReplace is false and forceReview is true, so a single
  // suggestion always comes back as a review window.
  self->handleSuggestions(std::move(result), request, false, true);
}

void RewriteController::handleSuggestions(SuggestionFetchResult result, const RequestRef& request, bool autoReplace,
                                          bool forceReview) {
  const QString p = prefix(request->captureSource);
  // This is checked again here because the call can also arrive from paths other than the two
  // fetch tasks.
  if (!isCurrentRequest(request->id)) {
    logLine(p + QStringLiteral(" request=%1 cancelled, ignoring suggestions").arg(request->id));
    return;
  }
  // When offline with nothing returned, the result is replaced by the offline result, so the
  // status shows the offline failure rather than a generic empty one.
  if (services_.isOffline() && result.suggestions.isEmpty()) result = SuggestionFetchResult::offline();
  logLine(p + QStringLiteral(" stage=suggestionsReady count=%1 forceReview=").arg(result.suggestions.size()) +
          bit(forceReview) + QStringLiteral(" requestId=%1").arg(request->id));
  services_.hideLoader();

  // Dispatch on the count. One suggestion leads to auto-apply or review. Two or more open the
  // suggestions window. Zero suggestions that are not retryable, or have no message, close the
  // window or show a non-retryable status. Zero that are retryable with a message show a retryable
  // status. For example, zero suggestions, retryable, with no message, take the third branch and
  // only close the diff.
  const qsizetype count = result.suggestions.size();
  if (count == 1) {
    const Suggestion suggestion = result.suggestions.first();
    // Every branch marks the id finalized, so no later loading window covers what is shown.
    finalizedRewriteRequestIds_.insert(request->id);
    // The application the text was captured from stays the target, whatever came forward since.
    if (request->target && request->target->application.isValid() &&
        (request->target->application.bundleIdentifier.isEmpty() ||
         request->target->application.bundleIdentifier != services_.mainBundleIdentifier)) {
      // The remembered target is taken only when it is valid and is not this application itself;
      // one with an empty identifier is kept.
      lastTargetApp_ = request->target->application;
      const QString id = request->target->application.bundleIdentifier;
      logLine(p + QStringLiteral(" entry=auto targetApp=") + (id.isEmpty() ? QStringLiteral("(nil)") : id) +
              QStringLiteral(" remembered=1"));
    }
    if (autoReplace && !forceReview) {
      logLine(p + QStringLiteral(" entry=auto stage=autoApply autoReplace=1"));
      // The write is bracketed by beginApply and endApplyAfterClipboardRestore.
      beginApply();
      const ApplyResult applied =
          applyToCapturedTarget(request, suggestion.text, QStringLiteral("auto"), suggestion.traitIDs, false);
      endApplyAfterClipboardRestore();
      // A refused write reopens as a review window carrying the reason.
      if (applied.outcome == ApplyOutcome::refused) presentRefusal(request, suggestion, applied.refusal);
    } else {
      logLine(p + QStringLiteral(" entry=auto stage=presentReview autoReplace=") + bit(autoReplace) +
              QStringLiteral(" forceReview=") + bit(forceReview));
      logLine(p + QStringLiteral(" entry=auto stage=review-present"));
      // The flag is shared with the review window's refresh callback, so only the first refresh
      // press starts a fetch.
      auto refreshStarted = std::make_shared<bool>(false);
      queue(
          [this, request, suggestion, refreshStarted]() { presentReviewOverlay(request, suggestion, refreshStarted); });
    }
  } else if (count >= 2) {
    finalizedRewriteRequestIds_.insert(request->id);
    logLine(p + QStringLiteral(" entry=multi stage=presentWindow count=%1").arg(count));
    presentSuggestionsWindow(result.suggestions, request);
  } else if (!result.isRetryable || !result.statusMessage) {
    finalizedRewriteRequestIds_.insert(request->id);
    logLine(p + QStringLiteral(" stage=emptyNonRetryable code=") +
            result.errorCode.value_or(QStringLiteral("unknown")));
    // With no message there is nothing to show, so the diff window is simply closed.
    if (!result.statusMessage) {
      services_.overlay->closeDiff();
    } else {
      presentStatus(request, result, false);
    }
  } else {
    finalizedRewriteRequestIds_.insert(request->id);
    logLine(p + QStringLiteral(" stage=retryableOverlay code=") + result.errorCode.value_or(QStringLiteral("unknown")));
    presentStatus(request, result, true);
  }
  // The cycle ends on every branch, including after an auto-apply and when a review is only
  // queued.
  endCycleNow();
}

void RewriteController::presentStatus(const RequestRef& request, const SuggestionFetchResult& result, bool retryable) {
  QPointer<RewriteController> self(this);
  Presentation status;
  status.original = request->captured.selectedText;
  status.rewritten = request->captured.selectedText;
  status.statusMessage = result.statusMessage;
  // The phase, not this flag, records whether the status came from a retryable result.
  status.isRetryableStatus = true;
  status.statusKind = result.failureKind;
  status.phase = retryable ? QStringLiteral("retryable") : QStringLiteral("nonretryable");
  // An apply on a status only closes it.
  status.onApply = [](const QString&, bool, DiffOverlayViewModel::ApplyCompletion completion) {
    if (completion) completion(true);
  };
  // Closing cancels a "Try again" still running (a retryable status stays on screen while it
  // loads) and ends the cycle, so the window does not come back with its answer.
  status.onClose = [self, id = request->id]() {
    if (self) self->cancelRequest(id);
  };
  // An offline failure is remembered so that "Try again" can check the network before fetching.
  const bool isOfflineFailure = result.failureKind == RewriteFailureKind::offline;
  status.onRefresh = [self, request, retryable, isOfflineFailure]() {
    if (self) self->refreshStatus(request, retryable, isOfflineFailure);
  };
  presentOverlay(request, std::move(status));
}

void RewriteController::presentSuggestionsWindow(const QList<Suggestion>& suggestions, const RequestRef& request) {
  logLine(prefix(request->captureSource) +
          QStringLiteral(" entry=suggestionsWindow stage=present count=%1").arg(suggestions.size()));
  // This application is brought forward first so the suggestions window opens in front. A
  // selection goes through a guarded pointer, so it does nothing once the controller is gone.
  services_.activateSelf();
  QPointer<RewriteController> self(this);
  services_.presentSuggestionsWindow(suggestions, [self, request](const Suggestion& suggestion) {
    suggestionsWindowSelection(self, request, suggestion);
  });
}

// ---- Refreshes ----

void RewriteController::refreshStatus(const RequestRef& request, bool retryable, bool isOfflineFailure) {
  // The finalized mark is cleared so the loading window below is not skipped.
  finalizedRewriteRequestIds_.erase(request->id);
  const QString p = prefix(request->captureSource);
  // An offline retry first clears the recent offline error if the network path is back. If
  // isOffline still reports true, it stops here and the status stays on screen without a fetch.
  if (retryable && isOfflineFailure) {
    if (services_.isPathOnline()) services_.setHasRecentOfflineError(false);
    if (services_.isOffline()) {
      logLine(p + QStringLiteral(" stage=offlineOverlay-refresh blocked=offline"));
      return;
    }
  }
  logLine(p + (retryable ? QStringLiteral(" stage=retryableOverlay-refresh-start")
                         : QStringLiteral(" stage=emptyNonRetryable-refresh-start")));
  // Marking the rewrite in progress lets a close during loading end the cycle through
  // cancelRequest.
  isRewriteInProgress_ = true;
  QPointer<RewriteController> self(this);
  presentLoadingOverlay(request, [self, id = request->id]() {
    if (self) self->cancelRequest(id);
  });
  // Host details come from the remembered target; when none is remembered, both are sent as
  // absent.
  const std::optional<QString> hostAppId = lastTargetApp_ ? nonEmpty(lastTargetApp_->bundleIdentifier) : std::nullopt;
  const std::optional<QString> hostAppName = lastTargetApp_ ? nonEmpty(lastTargetApp_->localizedName) : std::nullopt;
  // The task is started but not awaited. Its answer arrives later through handleSuggestions with
  // forceReview set.
  runRefreshFetch(self, request, hostAppId, hostAppName);
}

// ---- Review ----

void RewriteController::presentReviewOverlay(const RequestRef& request, const Suggestion& suggestion,
                                             std::shared_ptr<bool> refreshStarted,
                                             std::optional<QString> statusMessage) {
  const QString p = prefix(request->captureSource);
  // When no target is remembered, the application in front is taken instead, unless it is this
  // application.
  if (!lastTargetApp_) {
    const std::optional<platform::RunningApplication> front = frontmost();
    if (front && (front->bundleIdentifier.isEmpty() || front->bundleIdentifier != services_.mainBundleIdentifier)) {
      lastTargetApp_ = front;
      logLine(p + QStringLiteral(" entry=auto targetRestore=") +
              (front->bundleIdentifier.isEmpty() ? QStringLiteral("(nil)") : front->bundleIdentifier));
    } else {
      logLine(p + QStringLiteral(" entry=auto targetRestoreFailed=1"));
    }
  }
  QPointer<RewriteController> self(this);
  const QStringList writingTraits = suggestion.traitIDs;
  Presentation review;
  review.original = request->captured.selectedText;
  review.rewritten = suggestion.text;
  // A message is present only when the review reopens after a refused write.
  review.statusMessage = std::move(statusMessage);
  review.phase = QStringLiteral("review");
  // Apply goes through the static diffOverlayApply with a guarded pointer, so a destroyed
  // controller still answers the completion, with false.
  review.onApply = [self, request, writingTraits](const QString& finalText, bool liked,
                                                  DiffOverlayViewModel::ApplyCompletion completion) {
    diffOverlayApply(self, request, writingTraits, finalText, liked, std::move(completion));
  };
  review.onClose = [self, request]() {
    logLine(prefix(request->captureSource) + QStringLiteral(" entry=auto diffOverlay=close"));
    if (self) self->diffOverlayClose(request);
  };
  review.onRefresh = [self, request, refreshStarted]() {
    if (self) self->diffOverlayRefresh(request, refreshStarted);
  };
  presentOverlay(request, std::move(review));
}

void RewriteController::diffOverlayApply(QPointer<RewriteController> self, RequestRef request,
                                         QStringList writingTraits, QString finalText, bool liked,
                                         DiffOverlayViewModel::ApplyCompletion completion) {
  // With no controller, the window is told at once that nothing was written.
  if (!self) {
    if (completion) completion(false);
    return;
  }
  logLine(prefix(request->captureSource) + QStringLiteral(" entry=auto diffOverlay=apply-start"));
  // The scheduler is captured by value so the completion can still be posted if the controller
  // disappears during the refocus.
  platform::Scheduler* scheduler = self->services_.scheduler;
  // The apply begins before the target is brought forward; the write itself runs only once
  // ensureTargetFrontmost calls back.
  self->beginApply();
  auto applyAfterRefocus = [self, request, writingTraits, finalText, liked, completion, scheduler]() {
    if (!self) {
      scheduler->async([completion]() {
        if (completion) completion(false);
      });
      return;
    }
    const ApplyResult applied =
        self->applyToCapturedTarget(request, finalText, QStringLiteral("auto"), writingTraits, liked);
    self->endApplyAfterClipboardRestore();
    // Only a written outcome counts as success; refused and any other outcome report false.
    const bool success = applied.outcome == ApplyOutcome::written;
    logLine(prefix(request->captureSource) + QStringLiteral(" entry=auto diffOverlay=apply success=") + bit(success));
    if (applied.outcome == ApplyOutcome::refused) {
      // The open window says why nothing was written and keeps the person's edits for a copy.
      DiffOverlayViewModel* model = self->services_.overlay->diffViewModel();
      // The message goes only to a window still showing this request.
      if (model && model->requestId() == request->id) {
        model->setStatusMessage(refusalMessage(applied.refusal, request->target->displayName()));
      }
    }
    // The completion is always delivered asynchronously through the scheduler, on both the success
    // and failure paths.
    scheduler->async([completion, success]() {
      if (completion) completion(success);
    });
  };
  ensureTargetFrontmost(self, request->target, std::move(applyAfterRefocus));
}

void RewriteController::diffOverlayClose(const RequestRef& request) {
  // A window of an earlier request ends nothing; for the current one, the cycle ends
  // unconditionally, unlike cancelRequest.
  if (request->id != currentRequestId_) return;
  cancelledRewriteRequestIds_.insert(request->id);
  finalizedRewriteRequestIds_.insert(request->id);
  endCycleNow();
}

void RewriteController::diffOverlayRefresh(const RequestRef& request, const std::shared_ptr<bool>& refreshStarted) {
  // One refresh per review window: later presses find the shared flag already set and return.
  if (*refreshStarted) return;
  finalizedRewriteRequestIds_.erase(request->id);
  *refreshStarted = true;
  logLine(prefix(request->captureSource) + QStringLiteral(" entry=auto diffOverlay=refresh-start"));
  isRewriteInProgress_ = true;
  // The loading window is queued, so it is skipped if the answer arrives and finalizes the id
  // first.
  queue([this, request]() { presentRefreshLoadingOverlay(request); });
  const std::optional<QString> hostAppId = lastTargetApp_ ? nonEmpty(lastTargetApp_->bundleIdentifier) : std::nullopt;
  const std::optional<QString> hostAppName = lastTargetApp_ ? nonEmpty(lastTargetApp_->localizedName) : std::nullopt;
  runRefreshFetch(QPointer<RewriteController>(this), request, hostAppId, hostAppName);
}

void RewriteController::presentRefreshLoadingOverlay(const RequestRef& request) {
  logLine(prefix(request->captureSource) + QStringLiteral(" entry=auto diffOverlay=refresh-preserveSpace front=") +
          frontBundleText("(nil)"));
  QPointer<RewriteController> self(this);
  presentLoadingOverlay(request, [self, id = request->id]() {
    if (self) self->cancelRequest(id);
  });
}

void RewriteController::suggestionsWindowSelection(QPointer<RewriteController> self, RequestRef request,
                                                   Suggestion suggestion) {
  // The apply is begun at once. Then, after an asynchronous hop and a refocus of the target, the
  // chosen text is written with the source "window" and no like.
  if (!self) return;
  self->beginApply();
  self->services_.scheduler->async([self, request, suggestion]() {
    if (!self) return;
    logLine(prefix(request->captureSource) + QStringLiteral(" entry=suggestionsWindow stage=selection"));
    ensureTargetFrontmost(self, request->target, [self, request, suggestion]() {
      if (!self) return;
      const ApplyResult applied =
          self->applyToCapturedTarget(request, suggestion.text, QStringLiteral("window"), suggestion.traitIDs, false);
      self->endApplyAfterClipboardRestore();
      if (applied.outcome == ApplyOutcome::refused) self->presentRefusal(request, suggestion, applied.refusal);
    });
  });
}

void RewriteController::presentRefusal(const RequestRef& request, const Suggestion& suggestion, const QString& reason) {
  // Not written: the review window opens with the rewrite and why, to copy it or apply it again
  // from the right place.
  const QString message = refusalMessage(reason, request->target->displayName());
  queue([this, request, suggestion, message]() {
    // A fresh flag lets this reopened window start one refresh of its own.
    presentReviewOverlay(request, suggestion, std::make_shared<bool>(false), message);
  });
}

}  // namespace zq
