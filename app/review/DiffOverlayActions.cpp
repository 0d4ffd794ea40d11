/*
 * Turns each press in the review window into model changes and calls to the pipeline's closures,
 * and keeps the state the model lacks: the brief "Copied" mark, a copy waiting for loading to end,
 * and the one automatic retry per offline status. Apply sets the model to applying, arms a
 * time-out, records the attempt as the latest, then hands the text to the model's apply closure.
 * Its completion hops to the main queue, and only the latest attempt may end applying. The view
 * calls runQueuedApply and copyWhenReadyCheck whenever loading changes, and stateChanged tells it
 * to render again.
 */
#include "app/review/DiffOverlayActions.h"

#include "platform/desktop/Pasteboard.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Preferences.h"

namespace zq {

// The same key is watched by the view, so a change made elsewhere re-renders it.
const QString DiffOverlayActions::kShowRemovedKey = QStringLiteral("zq.diff.showStrikethroughs");

// One press of Apply that reached the pipeline, with its time-out.
struct DiffOverlayActions::ApplyAttempt {
  // The attempt's only field; attempts are told apart by pointer identity, not by content.
  platform::WorkItemRef timeout;
};

DiffOverlayActions::DiffOverlayActions(DiffOverlayViewModel& model, Services services, QObject* parent)
    : QObject(parent), model_(&model), services_(std::move(services)) {}

DiffOverlayActions::~DiffOverlayActions() = default;

void DiffOverlayActions::apply() {
  // A press while applying is ignored; model_ becomes null once the model is destroyed.
  if (!model_ || model_->isApplying()) return;
  services_.events.send(QStringLiteral("review_window_apply_pressed"), {});
  // The previous failure is cleared on both paths, queued or not.
  model_->setApplyFailed(false);
  if (model_->isContentLoading()) {
    // runQueuedApply calls apply again once loading ends, and that call takes the non-queued path.
    model_->setApplyQueued(true);
    return;
  }
  model_->setApplyQueued(false);
  model_->setIsApplying(true);
  // Text and like are captured now, so edits made during the write do not change what is sent.
  const QString text = model_->finalText();
  const bool liked = model_->isLiked();

  auto attempt = std::make_shared<ApplyAttempt>();
  QPointer<DiffOverlayViewModel> model = model_;
  // The time-out only clears applying and leaves latestApply_ alone: a completion that arrives
  // late still counts unless Apply was pressed again, and then it sets the failed flag as usual.
  attempt->timeout = services_.scheduler->after(kApplyTimeout, [model] {
    if (!model || !model->isApplying()) return;
    logLine("[ZQ-Mac][DiffOverlay] apply=timeout reason=completionNotCalled");
    model->setIsApplying(false);
  });
  // After apply returns, latestApply_ is the only strong owner shown here. A newer press frees
  // this attempt, so the completion's weak pointer then locks to null.
  latestApply_ = attempt;
  // With no handler, applying stays on until the time-out clears it after 15 s.
  if (!model_->onApply()) return;
  QPointer<DiffOverlayActions> self(this);
  platform::Scheduler* scheduler = services_.scheduler;
  // Copies are taken so the completion never reads this object's members off the main thread.
  platform::WorkItemRef timeout = attempt->timeout;
  std::weak_ptr<ApplyAttempt> weakAttempt = attempt;
  model_->onApply()(text, liked, [self, scheduler, timeout, weakAttempt](bool success) {
    // Any thread: the cancel is atomic, the writes go to the main queue.
    timeout->cancel();
    scheduler->async([self, weakAttempt, success] {
      // A null attempt (replaced) or a destroyed object makes this a no-op.
      if (self) self->handleApplyCompletion(weakAttempt.lock(), success);
    });
  });
}

void DiffOverlayActions::handleApplyCompletion(const std::shared_ptr<ApplyAttempt>& attempt, bool success) {
  // A completion of an apply that is no longer the latest (the person applied again after its
  // time-out) must not end the apply now running: it would re-enable Apply during that write.
  if (!attempt || attempt != latestApply_ || !model_) return;
  // Cleared so a second completion for the same attempt is ignored.
  latestApply_.reset();
  model_->setApplyFailed(!success);
  model_->setIsApplying(false);
}

void DiffOverlayActions::runQueuedApply(bool loading) {
  // Flag cleared before apply, which checks isApplying again.
  if (loading || !model_ || !model_->applyQueued()) return;
  model_->setApplyQueued(false);
  apply();
}

void DiffOverlayActions::copyButtonAction() {
  if (!model_ || model_->isApplying()) return;
  if (model_->isContentLoading()) {
    // The title row shows the waiting state; copyWhenReadyCheck performs the copy later.
    copyWhenReady_ = true;
    Q_EMIT stateChanged();
    return;
  }
  copyRewrittenText();
}

void DiffOverlayActions::copyRewrittenText() {
  if (!model_) return;
  const QString text = model_->finalText();
  // Empty text copies nothing, sends no event and shows no "Copied".
  if (text.isEmpty()) return;
  services_.events.send(QStringLiteral("review_window_copy_button_pressed"), {});
  services_.pasteboard->clearContents();
  services_.pasteboard->setString(text);
  didCopy_ = true;
  Q_EMIT stateChanged();
  // Each copy schedules its own reset; an earlier one also ends a later copy's "Copied".
  QPointer<DiffOverlayActions> self(this);
  services_.scheduler->after(kCopyReset, [self] {
    if (!self) return;
    self->didCopy_ = false;
    Q_EMIT self->stateChanged();
  });
}

void DiffOverlayActions::copyWhenReadyCheck(bool loading) {
  if (loading || !copyWhenReady_) return;
  // Cleared and announced before copying, so the waiting mark goes away even when the text turns
  // out empty.
  copyWhenReady_ = false;
  Q_EMIT stateChanged();
  copyRewrittenText();
}

void DiffOverlayActions::refresh(const std::optional<QString>& event) {
  if (!model_ || model_->isApplying()) return;
  // No event means nothing is reported; the refresh still runs.
  if (event) services_.events.send(*event, {});
  if (model_->onRefresh()) model_->onRefresh()();
}

// The view calls this only when the online state flips, so one retry per return of the network,
// and only while the model shows offline and is idle.
void DiffOverlayActions::autoRetryAfterReconnect(bool online) {
  if (!online || !model_ || !model_->isOffline() || model_->isContentLoading() || model_->isApplying() ||
      didAutoRetry_) {
    return;
  }
  didAutoRetry_ = true;
  refresh(QStringLiteral("review_window_refresh_requested_auto_reconnect"));
}

void DiffOverlayActions::resetAutoRetryFlag() {
  // Called on each status message change: a new offline status re-arms the single retry.
  if (model_ && model_->statusMessage() && model_->isOffline()) didAutoRetry_ = false;
}

void DiffOverlayActions::linesChanged() {
  if (!didCopy_) return;
  didCopy_ = false;
  Q_EMIT stateChanged();
}

bool DiffOverlayActions::showRemoved() const {
  // Unset preference means removed text is shown.
  return services_.preferences->boolValue(kShowRemovedKey).value_or(true);
}

void DiffOverlayActions::toggleShowRemoved() {
  services_.events.send(QStringLiteral("review_window_diffs_toggled"), {});
  services_.preferences->setBool(kShowRemovedKey, !showRemoved());
  Q_EMIT stateChanged();
}

void DiffOverlayActions::toggleLike() {
  services_.events.send(QStringLiteral("review_window_like_toggled"), {});
  if (model_) model_->setIsLiked(!model_->isLiked());
}

void DiffOverlayActions::closeButtonAction() {
  services_.events.send(QStringLiteral("review_window_close_button_pressed"), {});
  // Both close paths do the same thing and differ only in the event they report.
  if (model_ && model_->onClose()) model_->onClose()();
}

void DiffOverlayActions::closeShortcutAction() {
  services_.events.send(QStringLiteral("review_window_close_shortcut_pressed"), {});
  if (model_ && model_->onClose()) model_->onClose()();
}

bool DiffOverlayActions::handleKeyDown(uint16_t keyCode, uint64_t modifierFlags) {
  // Both Command and Option bits must be set; any other bits may also be set.
  if ((modifierFlags & kCommandFlag) == 0 || (modifierFlags & kOptionFlag) == 0) return false;
  QPointer<DiffOverlayActions> self(this);
  if (keyCode == kDeleteKeyCode) {
    // Deferred to the next main-queue turn, but the press is reported as taken at once.
    services_.scheduler->async([self] {
      if (self) self->closeShortcutAction();
    });
    return true;
  }
  if (keyCode == kReturnKeyCode) {
    services_.scheduler->async([self] {
      if (self) self->apply();
    });
    return true;
  }
  return false;
}

}  // namespace zq
